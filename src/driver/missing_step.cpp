#include "driver/missing_step.h"

#include <utility>

#include "reconcile/listing_reader.h"
#include "reconcile/listing_text.h"
#include "reconcile/name_table.h"

namespace velto {

std::vector<std::string> MissingStep::Section(const RunPath& listing) {
  check_.Before(Statement::WriteFooter);
  // Read again as the first load read it, through the same reader, item by item: only the
  // section's lines are kept.
  ListingFileSource file(OpenListing(file_system_, listing), listing.typed());
  ListingText text(file);
  ListingReader reader(text, ListingReader::kDefaultBufferSize,
                       [this] { check_.Before(Statement::WriteFooter); });
  std::vector<std::string> body = MissingSection(reader, walked_, rule_);
  file.Close();
  return MissingSectionLines(std::move(body));
}

}  // namespace velto
