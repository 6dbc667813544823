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
    item.after_key = text.size() > 12 ? text[12] : '\0';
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

char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Capital(c);
  return out;
}

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// The UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, unsigned point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

ListedModel::ListedModel(const std::vector<ModelItem>& items) {
  for (const ModelItem& item : items) {
    const std::string& key = item.key;
    const bool cuts =
        key.size() == 12 && !Blank(key[11]) && item.after_key != '\0' && !Blank(item.after_key);
    if (key.size() == 12 && !cuts) {
      keys_.insert(key);
      keys_capitals_.insert(Capitals(key));
    }
    if (!item.begins_line || item.head.empty()) continue;
    const std::string_view head = item.head;
    heads_[Capitals(head.substr(0, head.find_first_of(" \t")))].push_back(head);
  }
}

bool ListedModel::Lists(std::string_view name, bool exact) const {
  const auto same = [exact](std::string_view a, std::string_view b) {
    if (exact || a.size() != b.size()) return a == b;
    for (std::size_t at = 0; at < a.size(); ++at) {
      if (Capital(a[at]) != Capital(b[at])) return false;
    }
    return true;
  };
  if (name.size() <= 12) {
    std::string field(name);
    field.resize(12, ' ');
    if ((exact ? keys_ : keys_capitals_).contains(exact ? field : Capitals(field))) return true;
  }
  if (name.empty() || name.size() > 255 || name.front() == ' ' || name.back() == ' ' ||
      name.find('\t') != std::string_view::npos || name.find("  ") != std::string_view::npos) {
    return false;
  }
  const auto found = heads_.find(Capitals(name.substr(0, name.find(' '))));
  if (found == heads_.end()) return false;
  for (const std::string_view head : found->second) {
    if (head.size() < name.size() || !same(head.substr(0, name.size()), name)) continue;
    if (head.size() == name.size() || Blank(head[name.size()])) return true;
  }
  return false;
}

std::string ListingText(std::string_view bytes) {
  if (bytes.size() < 2) return std::string(bytes);
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  const bool little = b0 == 0xFF && b1 == 0xFE;
  if (!little && !(b0 == 0xFE && b1 == 0xFF)) return std::string(bytes);
  std::vector<unsigned> units;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto lo = static_cast<unsigned char>(bytes[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[at + (little ? 1 : 0)]);
    units.push_back(hi << 8 | lo);
  }
  std::string out;
  for (std::size_t at = 0; at < units.size(); ++at) {
    const unsigned unit = units[at];
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < units.size() && units[at + 1] >= 0xDC00 &&
        units[at + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00));
      ++at;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += '?';
    } else {
      AppendUtf8(out, unit);
    }
  }
  if (bytes.size() % 2 != 0) out += '?';
  return out;
}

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
