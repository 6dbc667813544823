#include "driver/failure_report.h"

#include "dosservice/run_stop.h"

namespace velto {
namespace {

struct Message {
  std::uint8_t number;
  std::string_view text;
};

constexpr Message kMessageTable[] = {
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {57, "Device I/O error"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
};

// The module's name as the report shows it: VELTO and three blanks.
constexpr std::string_view kModuleName = "VELTO   ";

void AppendHex4(std::string& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string_view MessageText(std::uint8_t number) {
  for (const Message& message : kMessageTable) {
    if (message.number == number) return message.text;
  }
  return "Unprintable error";
}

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

std::uint8_t CriticalErrorNumber(const CriticalFault& fault) {
  const bool disk = fault.device == DeviceKind::Disk;
  switch (fault.error) {
    case CriticalError::SharingViolation:
    case CriticalError::WriteProtect:
      return run_error::kPermissionDenied;
    case CriticalError::UnknownUnit:
      return run_error::kDeviceUnavailable;
    case CriticalError::PrinterOutOfPaper:
      return run_error::kOutOfPaper;
    case CriticalError::WriteFault:
      return run_error::kDeviceFault;
    case CriticalError::NotReady:
      return disk ? run_error::kDiskNotReady : run_error::kDeviceTimeout;
    case CriticalError::UnknownMedia:
      return disk ? run_error::kDiskMediaError : run_error::kDeviceIoError;
    case CriticalError::OtherFailure:
      break;
  }
  return run_error::kDeviceIoError;
}

}  // namespace velto
