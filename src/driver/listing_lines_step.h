#pragma once
// The run's --lines step: the unlisted files noted during the walk, then after the report a
// listing line for each, with its archive's description, appended to the lines file through
// the report's own append-only file (locked, whole lines, cut back after a failed write).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dosservice/directory_search.h"
#include "dosservice/statement.h"
#include "platform/platform.h"
#include "reconcile/append_file.h"
#include "reconcile/path_rule.h"
#include "reconcile/report_file.h"

namespace velto {

// How the step of a board's area tells what it has to say: its lines for standard error kept
// for the area's turn, its first files without description kept apart (the cap on those named
// is the whole run's, applied in the board file's order at the area's turn), and its lines
// held for its turn (an area's lines file is a file of the lines directory).
struct LinesTelling {
  std::function<void(std::string line)> tell;         // a line made by ProgramLine
  std::function<void(std::string line)> undescribed;  // one of its first files without one
};

// A board area's lines, made in its own thread and place (its archives read in its
// directories), waiting for its turn to be appended to its lines file.
struct HeldLines {
  std::string path;                     // DIR/TAG.LIN, whole
  std::string line_end;                 // the listing's
  std::optional<FileIdentity> listing;  // the area's files the lines file may not be
  std::optional<FileIdentity> report;
  std::vector<std::string> entries;  // each file's lines, without the last line end
  std::size_t undescribed = 0;       // the area's files without description
  // The area's last directory, full and as typed: current while the lines file is opened, as
  // a single run's checked directory is.
  std::string directory;
  std::string directory_typed;
};

class ListingLinesStep {
 public:
  // The lines file by its path of the run (RunPaths::lines), made whole where the program was
  // started.
  ListingLinesStep(Platform& platform, StatementCheck& check, const RunPath& path);

  // Once the report is open (made when missing), before anything is written to it, in the
  // checked directory: refuses the lines file with 75 when it is, by identity, the listing or
  // the report, or when its file system's rules refuse it (a file of the checked directory or
  // of a folder inside it, more than one hard link, a stranger's link or file where strangers
  // write), nothing made then; else opens and locks it, and notes the names it holds lines
  // for and the line end of the listing's first line.
  void Open(const RunPath& listing, const RunPath& report_path, ReportFile& report);
  // The same with the report's file as identified (nullopt: a device, or none).
  void Open(const RunPath& listing, const RunPath& report_path,
            const std::optional<FileIdentity>& report);
  // From now on told as a board's area tells it (LinesTelling), its lines held for its turn:
  // Open only reads the names an existing lines file holds lines for, and makes no file.
  void TellThrough(LinesTelling telling) { telling_ = std::move(telling); }
  // The files without description beyond those named, of a whole board run: its line.
  static std::string UndescribedRest(std::size_t undescribed);
  // Whether a file without description is named, `before` of them having come before it.
  static bool NamesUndescribed(std::size_t before) { return before < kUndescribedNamed; }
  // A board area's lines held so far, and its count of files without description, taken.
  HeldLines TakeHeld();
  // At a board area's turn, after its blocks, its last directory current: its held lines
  // appended to its lines file, made then (none when it has no line to add), under the rules
  // of Open and Write.
  static void AppendHeld(Platform& platform, StatementCheck& check, const HeldLines& held);
  // A file the report names: its name as spelled on disk, size and date, and its identity as
  // the walk read it (empty where the walk does not tell it: the name is then looked up).
  void Note(std::string_view disk_name, std::uint64_t size, EntryDate date,
            const std::optional<FileIdentity>& identity);
  // The lines of every noted file, in the walk's order, but for the listing, the report, the
  // lines file itself and a name the file holds a line for already. A name no listing line can
  // hold, or an archive that cannot be read, gets one line on standard error. A disk file gets
  // them now and is closed, and so does a fifo, a pipe or a terminal when the run draws no
  // screen; a terminal while the screen is drawn keeps them for Deliver.
  void Write();
  // The lines of the files noted so far, written as Write writes them, the file kept open:
  // before an area of several directories enters its next one, while the names noted are
  // those of the current directory.
  void WriteNoted();
  // After the screen's last word (its final clear): the lines kept for a terminal, which then
  // stay in view below it; then the close.
  void Deliver();
  // The stop's close: the whole lines written so far kept, synced, closed. Raises a failure
  // as AppendFile::Close does.
  void Close() { file_.Close(); }

 private:
  struct Noted {
    std::string name;
    std::uint64_t size = 0;
    EntryDate date;
    std::optional<FileIdentity> identity;
  };

  // The noted files' lines into the file, or kept for Deliver, or held for a board area's
  // turn; the notes forgotten.
  void PutNoted(bool keep);
  // Refuses, by its name, a lines file that is the listing or the report.
  void RefuseByName();
  // A board area's lines file, when it is there already: the names it holds lines for.
  void ReadHeldNames();
  // The description lines of the file, and the line on standard error when its archive
  // could not be read.
  std::vector<std::string> Description(const std::string& name);
  // Whether the noted file is the listing, the report or the lines file, by identity: the
  // walk's own, else that of the file its name leads to now.
  bool IsRunFile(const Noted& file);
  // The refusal of a file that is the listing or the report: AccessDenied with the line for
  // standard error as its reason; none for any other file.
  DosStatus Judge(const FileIdentity& file) const;
  [[noreturn]] void Refuse(std::string_view why);
  // A file that gets no description, and why: named on standard error for the first
  // kUndescribedNamed of the run, counted for the rest.
  void Undescribed(const std::string& name, std::string_view why);
  void Complain(std::string_view line);

  Platform& platform_;
  StatementCheck& check_;
  std::string path_;
  AppendFile file_;
  std::string line_end_ = "\n";
  std::vector<Noted> noted_;
  std::unordered_set<std::string> held_;  // names whose lines the file holds already
  std::optional<FileIdentity> listing_;   // the run's files, where they are disk files
  std::optional<FileIdentity> report_;
  std::optional<FileIdentity> lines_;
  std::vector<std::string> kept_;        // the lines Deliver writes, each without its last end
  std::vector<std::string> held_lines_;  // a board area's, for its turn
  // The files without description named on standard error; the rest are only counted.
  static constexpr std::size_t kUndescribedNamed = 10;
  std::size_t undescribed_ = 0;
  LinesTelling telling_;  // a board's area's; empty in a single run
  bool archives_tried_ = false;
  bool archives_ready_ = false;
};

}  // namespace velto
