#include "driver/failure_report.h"

namespace velto {
namespace {

// The module's name as the report shows it: VELTO and three blanks.
constexpr std::string_view kModuleName = "VELTO   ";

void AppendHex4(std::string& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string FailureReport(std::uint8_t number, Statement statement) {
  const StatementAddress address = AddressOf(statement);
  std::string report = "\r\n";
  report += MessageText(number);
  report += " in ";
  report += "line ";
  report += std::to_string(StatementLabel(statement));
  report += " of ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  AppendHex4(report, address.segment);
  report += ':';
  AppendHex4(report, address.offset);
  report += "\r\n";
  return report;
}

}  // namespace velto
