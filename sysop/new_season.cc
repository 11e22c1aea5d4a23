// A new season: the game's files move, all or none, into a dated folder beside them.
#include "sysop/new_season.h"

#include <algorithm>
#include <optional>

#include "store/name_file.h"
#include "store/player_file.h"
#include "store/record_file.h"
#include "store/score_file.h"

namespace korvane {

namespace {

// Caps the folders make_season_folder tries on one date: seasons 1 to 99, after which it throws.
constexpr int most_seasons_a_day = 99;

// Keeps what follows the last forward or back slash, so "a\\b/C.BLT" gives "C.BLT"; a path with
// neither separator is returned whole.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The game's files that exist, as the paths they resolve to, each once.
std::vector<std::string> game_files(Files& files, const VisitFacts& facts) {
  // The bulletin names are the bulletin directory and the file name joined as plain strings, with
  // no separator added between them.
  const std::string names[] = {player_file_name, name_file_name, score_file_name,
                               facts.bulletin_directory + facts.plain_bulletin_name,
                               facts.bulletin_directory + facts.ansi_bulletin_name};
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const FileStatus status = files.status(name);
    // A name that is missing or is a directory is skipped, so it never becomes a move.
    if (!status.exists || status.directory) continue;
    const std::string path = files.resolve(name);
    // Two names can resolve to one path, for instance both bulletins configured as the same file;
    // keeping it once means it gets a single move, and no second move is tried on a file that has
    // already gone.
    if (std::find(found.begin(), found.end(), path) == found.end()) found.push_back(path);
  }
  return found;
}

// Takes the file's lock as a changing step does, but without waiting for a door's.
void lock_without_waiting(Files& files, const char* name, int record_length,
                          std::optional<RecordFile>& locked) {
  // A file that does not exist is not locked, and `locked` stays empty.
  if (!files.status(name).exists) return;
  try {
    locked.emplace(files, name, record_length, RecordLock::exclusive, MissingRecords::refuse);
  } catch (const DoorError& failure) {
    // Only path_file_access_error is reported as another door's lock; any other failure is
    // rethrown as it was.
    if (failure.number != error_number::path_file_access_error) throw;
    throw GameInUse(failure.number, std::string(name) +
                                        " is locked by a door that is using the game; "
                                        "nothing was changed");
  }
}

// The day's first season folder that does not exist yet, made.
std::string make_season_folder(Files& files, const std::string& date) {
  for (int season = 1; season <= most_seasons_a_day; ++season) {
    const std::string name = season_folder_name(date, season);
    // A taken name is skipped here, and one taken between this check and the make is caught below,
    // so the loop goes on to the next season.
    if (files.status(name).exists) continue;
    try {
      files.make_directory(name);
      return name;
    } catch (const DoorError& failure) {
      // Another new season took the name a moment ago.
      if (failure.number != error_number::file_already_exists) throw;
    }
  }
  throw DoorError(error_number::file_already_exists,
                  "today has " + std::to_string(most_seasons_a_day) +
                      " season folders already; nothing was changed");
}

}  // namespace

std::string season_folder_name(const std::string& date, int season_of_the_day) {
  // The date is "MM-DD-YYYY": "03-01-1994" with season 12 gives "SEASON-1994-03-01-12", and season
  // 1 gets no suffix.
  std::string name = "SEASON-" + date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
  if (season_of_the_day > 1) name += "-" + std::to_string(season_of_the_day);
  return name;
}

void move_all_or_none(const std::vector<SeasonMove>& moves, const MoveFile& move) {
  std::size_t moved = 0;
  try {
    // `moved` counts the moves that finished; the move that threw is at index `moved` and is not
    // undone.
    for (; moved < moves.size(); ++moved) move(moves[moved].from, moves[moved].to);
  } catch (const DoorError& failure) {
    std::string stranded;
    // Walks back last first: if the third move fails, moved is 2, so index 1 goes back, then index
    // 0.
    while (moved-- > 0) {
      try {
        move(moves[moved].to, moves[moved].from);
      } catch (const DoorError&) {
        // A failed put-back is recorded and the loop carries on, so every other file still gets
        // its attempt.
        stranded += "; " + moves[moved].from + " could not be put back: it is now " +
                    moves[moved].to;
      }
    }
    throw DoorError(failure.number, failure.what() +
                                        (stranded.empty() ? "; every file was put back where it was"
                                                          : stranded));
  }
}

NewSeason start_new_season(Platform& platform, const VisitFacts& facts, const MoveFile& move) {
  Files& files = platform.files();
  std::optional<RecordFile> players, names, scores;
  // A zero wait makes an open that meets a lock fail at once instead of waiting for that lock.
  files.set_lock_wait(std::chrono::milliseconds(0));
  try {
    lock_without_waiting(files, player_file_name, player_record_length, players);
    lock_without_waiting(files, name_file_name, name_record_length, names);
    lock_without_waiting(files, score_file_name, score_record_length, scores);
  } catch (const DoorError&) {
    // The default wait is restored before the rethrow, so later opens on these Files wait as
    // usual.
    files.set_lock_wait(Files::default_lock_wait);
    throw;
  }
  files.set_lock_wait(Files::default_lock_wait);

  NewSeason season;
  const std::vector<std::string> paths = game_files(files, facts);
  // With no file to move, no folder is made, and the result has an empty folder and no moves.
  if (paths.empty()) return season;
  season.folder = make_season_folder(files, platform.date());
  for (const std::string& path : paths)
    season.moves.push_back({path, files.resolve(season.folder + "\\" + file_name_of(path))});
  try {
    move_all_or_none(season.moves, move);
  } catch (const DoorError&) {
    try {
      // A failure to remove the folder is swallowed, so the error that is thrown is the move's
      // own.
      files.remove_directory(season.folder);  // empty again unless a file could not go back
    } catch (const DoorError&) {
    }
    throw;
  }
  // The locks are held through every move and are closed only once all the moves have succeeded.
  if (players) players->close();
  if (names) names->close();
  if (scores) scores->close();
  return season;
}

}  // namespace korvane
