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
    if (Peek() == '"') {
      ++at_;
      const std::string text = WithoutNuls(Through("\""));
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
    const std::string text = WithoutNuls(Through(",\r\n"));
    if (!Done()) {
      const char c = bytes_[at_++];
      if (c == '\r' && !Done() && Peek() == '\n') ++at_;
      line_start_ = c != ',';
    }
    Keep(Trimmed(text), item);
    return true;
  }

 private:
  bool Done() const { return at_ >= bytes_.size(); }
  // The bytes from here up to the first of `stops` (or the end), passed over.
  std::string_view Through(std::string_view stops) {
    const std::size_t stop = std::min(bytes_.find_first_of(stops, at_), bytes_.size());
    const std::string_view taken = bytes_.substr(at_, stop - at_);
    at_ = stop;
    return taken;
  }
  // The bytes with every NUL left out (a NUL is no character of an item).
  static std::string WithoutNuls(std::string_view bytes) {
    std::string text(bytes);
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return text;
  }
  char Peek() const { return bytes_[at_]; }
  void SkipBlanks() {
    while (at_ < bytes_.size() && Peek() == ' ') ++at_;
  }

  // The key and the head of an item's whole text.
  static void Keep(std::string_view text, ModelItem& item) {
    item.key = text.substr(0, 12);
    item.after_key = text.size() > 12 ? text[12] : '\0';
    const std::size_t first = text.find_first_not_of(" \t");
    item.head = first == std::string_view::npos ? "" : text.substr(first, 256);
  }

  // Leading blanks and tabs and trailing blanks go; a quote then left in front quotes the rest
  // up to the next quote.
  static std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::string_view kept = text.substr(first);
    kept = kept.substr(0, kept.find_last_not_of(' ') + 1);
    if (!kept.empty() && kept.front() == '"') {
      const std::size_t close = kept.find('"', 1);
      kept = kept.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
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

bool Blank(char c) {
  return c == ' ' || c == '\t';
}

// Whether `a` sorts before `b` with their letters in capitals.
bool CapitalsBefore(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t at = 0; at < common; ++at) {
    const char x = Capital(a[at]);
    const char y = Capital(b[at]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

// A text up to its first blank or tab.
std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find_first_of(" \t"));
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
  keys_.reserve(items.size());
  heads_.reserve(items.size());
  for (const ModelItem& item : items) {
    const std::string& key = item.key;
    const bool cuts =
        key.size() == 12 && !Blank(key[11]) && item.after_key != '\0' && !Blank(item.after_key);
    if (key.size() == 12 && !cuts) keys_.push_back(key);
    if (item.begins_line && !item.head.empty()) {
      heads_.emplace_back(FirstWord(item.head), item.head);
    }
  }
  keys_capitals_ = keys_;
  std::sort(keys_.begin(), keys_.end());
  std::sort(keys_capitals_.begin(), keys_capitals_.end(), CapitalsBefore);
  std::sort(heads_.begin(), heads_.end(),
            [](const auto& a, const auto& b) { return CapitalsBefore(a.first, b.first); });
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
    const std::string_view sought = field;
    if (exact ? std::binary_search(keys_.begin(), keys_.end(), sought)
              : std::binary_search(keys_capitals_.begin(), keys_capitals_.end(), sought,
                                   CapitalsBefore)) {
      return true;
    }
  }
  if (name.empty() || name.size() > 255 || name.front() == ' ' || name.back() == ' ' ||
      name.find('\t') != std::string_view::npos || name.find("  ") != std::string_view::npos) {
    return false;
  }
  // The heads whose first word is the name's, ignoring case.
  const std::string_view first = FirstWord(name);
  const auto before = [](const auto& entry, std::string_view word) {
    return CapitalsBefore(entry.first, word);
  };
  for (auto at = std::lower_bound(heads_.begin(), heads_.end(), first, before);
       at != heads_.end() && !CapitalsBefore(first, at->first); ++at) {
    const std::string_view head = at->second;
    if (head.size() < name.size() || !same(head.substr(0, name.size()), name)) continue;
    if (head.size() == name.size() || Blank(head[name.size()])) return true;
  }
  return false;
}

bool IsUtf16Listing(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

std::string ListingText(std::string_view bytes) {
  if (!IsUtf16Listing(bytes)) return std::string(bytes);
  const bool little = bytes.starts_with("\xFF\xFE");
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
  // Room for every item at once: at most one more than the commas and line ends.
  const std::size_t ends = static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return c == ',' || c == '\n' || c == '\r'; }));
  outcome.items.reserve(std::min(ends + 1, max_items));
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
