#include "listing_model.h"

#include <algorithm>

namespace velto::fuzz {
namespace {

constexpr char kCtrlZ = 26;

class Model {
 public:
  // Nothing at or after the first Ctrl-Z exists for the reader.
  explicit Model(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find(kCtrlZ))) {}

  // At a line start, byte order marks are no bytes.
  bool AtEnd() {
    if (line_start_) {
      while (bytes_.substr(at_).starts_with("\xEF\xBB\xBF")) at_ += 3;
    }
    return Done();
  }
  std::size_t At() const { return at_; }

  // Reads one item; false when the file ends while the item is only blanks.
  bool ReadItem(ModelItem& item) {
    AtEnd();  // passes over the byte order marks of a line start
    item.begins_line = line_start_;
    line_start_ = false;
    SkipBlanks();
    if (Done()) return false;
    std::string text;
    if (Peek() == '"') {
      ++at_;
      while (!Done() && Peek() != '"') {
        if (Peek() != '\0') text += Peek();
        ++at_;
      }
      if (!Done()) ++at_;  // the closing quote
      SkipBlanks();
      line_start_ = !Done() && (Peek() == '\n' || Peek() == '\r');
      if (!Done() && (Peek() == ',' || Peek() == '\n')) {
        ++at_;
      } else if (!Done() && Peek() == '\r') {
        ++at_;
        if (!Done() && Peek() == '\n') ++at_;
      }
      Keep(text, item);
      return true;
    }
    while (!Done()) {
      const char c = bytes_[at_++];
      if (c == ',') break;
      if (c == '\n') {
        line_start_ = true;
        break;
      }
      if (c == '\r') {
        if (!Done() && Peek() == '\n') ++at_;
        line_start_ = true;
        break;
      }
      if (c != '\0') text += c;
    }
    Keep(Trimmed(text), item);
    return true;
  }

 private:
  bool Done() const { return at_ >= bytes_.size(); }
  char Peek() const { return bytes_[at_]; }
  void SkipBlanks() {
    while (at_ < bytes_.size() && Peek() == ' ') ++at_;
  }

  // The key and the head of an item's whole text.
  static void Keep(const std::string& text, ModelItem& item) {
    item.key = text.substr(0, 12);
    const std::size_t first = text.find_first_not_of(" \t");
    item.head = first == std::string::npos ? "" : text.substr(first, 256);
  }

  // Leading blanks and tabs and trailing blanks go; a quote then left in front quotes the rest
  // up to the next quote.
  static std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    std::string kept = text.substr(first);
    kept.erase(kept.find_last_not_of(' ') + 1);
    if (!kept.empty() && kept.front() == '"') {
      const std::size_t close = kept.find('"', 1);
      kept = kept.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return kept;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool line_start_ = true;
};

}  // namespace

ModelOutcome ReadListingModel(std::string_view bytes, std::size_t max_items) {
  ModelOutcome outcome;
  Model model(bytes);
  while (!model.AtEnd() && outcome.items.size() < max_items) {
    ModelItem item;
    item.begin = model.At();
    if (!model.ReadItem(item)) {
      outcome.error = 62;
      outcome.error_begin = item.begin;
      break;
    }
    item.end = model.At();
    outcome.items.push_back(std::move(item));
  }
  return outcome;
}

}  // namespace velto::fuzz
