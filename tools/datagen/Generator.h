// The game's data set as one table of jobs. Each job reads its sources under the data folder and makes
// one or more files of the game folder; jobs are independent, so they run in parallel.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

// Where the generated files go, below the game folder. The game resolves paths without regard to case,
// so every folder has one spelling here.
constexpr const char* kConfigFolder = "Data/Config";
constexpr const char* kMenuFolder = "Data/menu";
constexpr const char* kLogoFolder = "Data/logo";
constexpr const char* kPackFolder = "packs";

struct OutputFile {
  std::string path;  // relative to the game folder, with '/'
  std::vector<uint8_t> bytes;
};

struct JobResult {
  std::vector<OutputFile> files;
  std::vector<std::string> errors;
};

struct Job {
  std::string name;
  std::function<JobResult()> run;
};

// Every job for the sources under `dataDir` (the repository's data folder).
std::vector<Job> GameDataJobs(const std::filesystem::path& dataDir);

// The desktop icon in the sizes of the hicolor theme, as PNG files "hicolor/<N>x<N>/apps/brindlemoor.png".
std::vector<Job> IconJobs();

// Runs the jobs on `threads` workers and writes their files under `outDir`, leaving files whose bytes
// are unchanged alone. Returns the errors of all jobs (nothing is written for a job with errors).
struct RunSummary {
  std::vector<std::string> errors;
  size_t written = 0, unchanged = 0;
};
RunSummary RunJobs(const std::vector<Job>& jobs, const std::filesystem::path& outDir, unsigned threads);

// The game shows every pack in its packs folder: a pack whose source was renamed or removed goes, so the
// folder holds the packs of data/levels and nothing else. Returns the files removed.
std::vector<std::string> RemoveStalePacks(const std::filesystem::path& dataDir, const std::filesystem::path& outDir);

}  // namespace datagen
