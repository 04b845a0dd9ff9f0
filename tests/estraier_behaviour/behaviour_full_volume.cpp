// The table's cases of a full volume: what a job meets when the disk that holds the index fills up, and what the
// library leaves behind. They fill a small volume of their own, the folder that ESTRAIER_SMALL_VOLUME names (a
// tmpfs of a few dozen MiB that the test mounts, or, where mounting is refused, a plain folder that the stand-in
// takes for a volume of ESTRAIER_STANDIN_VOLUME_BYTES bytes), and are skipped without one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "behaviour_case.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr bool kWindowsBuild = true;
#else
constexpr bool kWindowsBuild = false;
#endif

// est_db_repair's options.
constexpr int kRepairStrict = 1;
constexpr int kRepairShoddy = 2;

// Bytes a case may put before it takes the volume for one that never fills.
constexpr uint64_t kLargestSmallVolume = 256ull << 20;

// The small volume's folder, or empty (with the case skipped) when there is none.
std::string SmallVolume(CaseContext& ctx) {
  const char* volume = std::getenv("ESTRAIER_SMALL_VOLUME");
  if (!volume || !*volume) {
    ctx.Skip("ESTRAIER_SMALL_VOLUME names no small volume to fill (a folder on a volume of a few dozen MiB)");
    return {};
  }
  // A plain folder that only the stand-in takes for a small volume: the real library would never fill it.
  if (const char* bound = std::getenv("ESTRAIER_STANDIN_VOLUME_BYTES"); bound && *bound) {
    if (ctx.SkipUnlessStandIn("the pretend volume of ESTRAIER_STANDIN_VOLUME_BYTES")) return {};
  }
  return volume;
}

// The size of the volume: the stand-in's pretend one when it is asked for, else the file system's.
uint64_t VolumeSize(const std::string& volume) {
  if (const char* bound = std::getenv("ESTRAIER_STANDIN_VOLUME_BYTES"); bound && *bound)
    return std::strtoull(bound, nullptr, 10);
  std::error_code error;
  // With a trailing separator: libstdc++ on Windows asks about the folder that holds the last component otherwise.
  const fs::space_info space = fs::space(fs::path(volume) / "", error);
  return error ? 0 : space.capacity;
}

uint64_t FolderBytes(const std::string& folder) {
  uint64_t total = 0;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file(error)) total += entry.file_size(error);
  return total;
}

// Writes the file ballast in folder until the volume is full, then gives back leave bytes of it. On the stand-in's
// pretend volume, full means that the files below folder (the database's parent) take its whole size.
bool FillVolume(const std::string& folder, const std::string& ballast, uint64_t leave) {
  const char* bound = std::getenv("ESTRAIER_STANDIN_VOLUME_BYTES");
  const uint64_t pretend = bound && *bound ? std::strtoull(bound, nullptr, 10) : 0;
  const std::string chunk(64 * 1024, 'b');
  std::FILE* file = std::fopen(ballast.c_str(), "wb");
  if (!file) return false;
  for (uint64_t written = 0; written < kLargestSmallVolume; written += chunk.size()) {
    if (pretend && FolderBytes(folder) + chunk.size() > pretend) break;
    if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size() || std::fflush(file) != 0) break;
  }
  std::fclose(file);
  std::error_code error;
  const uint64_t size = fs::file_size(ballast, error);
  if (error) return false;
  uint64_t giveBack = leave;
  if (pretend) {
    const uint64_t used = FolderBytes(folder);
    const uint64_t free = used < pretend ? pretend - used : 0;
    giveBack = free < leave ? leave - free : 0;
  }
  fs::resize_file(ballast, size > giveBack ? size - giveBack : 0, error);
  return !error;
}

// A mail-sized text of words that are new to the index, so that every put adds to what must be written.
std::string FillerText(unsigned seed) {
  std::string text;
  unsigned state = seed * 2654435761u + 1;
  while (text.size() < 4000) {
    state = state * 1103515245u + 12345u;
    text += "w" + std::to_string((state >> 8) % 1000003) + " ";
  }
  return text;
}

void AFullVolumeFailsPutsAndLeavesTheUriBeingWrittenStuck(CaseContext& ctx) {
  const std::string volume = SmallVolume(ctx);
  if (volume.empty()) return;
  const uint64_t volumeSize = VolumeSize(volume);
  if (!CASE_CHECK(ctx, volumeSize > 0 && volumeSize <= kLargestSmallVolume)) return;
  ScratchFolder folder("full", volume);
  const std::string ballast = (fs::path(folder.path()) / "ballast").string();
  const std::string path = (fs::path(folder.path()) / "index").string();
  {
    // Room that is freed once the disk is full, as a user would free it: the real library's repair needs some MiB
    // (with 1 MiB freed it leaves a database that still does not open).
    std::FILE* file = std::fopen(ballast.c_str(), "wb");
    const std::string bytes(8 << 20, 'b');
    if (!CASE_CHECK(ctx, file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size())) return;
    std::fclose(file);
  }

  std::vector<std::string> stored;
  std::string stuckUri;
  {
    int ecode = -1;
    Database db(ctx.lib, ctx.lib.est_db_open(path.c_str(), kCreatingWriter, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    uint64_t putBytes = 0;
    for (unsigned i = 1; putBytes < 4 * volumeSize; ++i) {
      const std::string uri = "cvdx:full:" + std::to_string(i);
      const std::string text = FillerText(i);
      Document doc(ctx.lib, BuildDocument(ctx.lib, {uri, {{"@title", "filler " + std::to_string(i)}}, {text}, {}}));
      if (!ctx.lib.est_db_put_doc(db.get(), doc.get(), ESTPDCLEAN)) {
        stuckUri = uri;
        break;
      }
      stored.push_back(uri);
      putBytes += text.size();
    }
    if (!CASE_CHECK(ctx, !stuckUri.empty())) return;  // the volume never filled
    // A full disk is a database problem to the library, and the handle is fatal. (What later puts do is not relied
    // on: the stand-in fails them all, the real library fails some and then takes small ones into its cache again,
    // with error 6 left behind, until the close fails.)
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 4);
    CASE_CHECK(ctx, ctx.lib.est_db_fatal(db.get()) != 0);
    db.Close();
  }
  // The close left the database to repair.
  int ecode = -1;
  {
    Database reader(ctx.lib, ctx.lib.est_db_open(path.c_str(), ESTDBREADER | ESTDBLCKNB, &ecode));
    CASE_CHECK(ctx, reader.get() == nullptr);
    CASE_CHECK_EQ(ctx, ecode, 4);
  }
  std::error_code removed;
  fs::remove(ballast, removed);
  CASE_CHECK(ctx, ctx.lib.est_db_repair(path.c_str(), 0, &ecode) != 0);

  // Every document but the one being written is sound or gone; that one's URI names an id without a document.
  int sound = 0;
  int stuckId = -1;
  {
    Database db(ctx.lib, ctx.lib.est_db_open(path.c_str(), ESTDBWRITER, &ecode));
    if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
    for (const auto& uri : stored) {
      const int id = ctx.lib.est_db_uri_to_id(db.get(), uri.c_str());
      if (id <= 0) continue;
      std::string value;
      if (CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), id, "@uri", value))) ++sound;
    }
    // What follows was observed with the real library's Windows build (under Wine) and is what the stand-in does.
    // Natively the real library's repair leaves another state: est_db_doc_num counts documents whose URIs no longer
    // name them, and the URI being written names no id.
    if (!kWindowsBuild && !ctx.lib.isStandIn) {
      ctx.Skip(
          "the stuck URI was observed with the Windows build of the real library; natively its repair leaves "
          "another state (the database opens and its URIs read sound, as checked)");
      return;
    }
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), sound);
    stuckId = ctx.lib.est_db_uri_to_id(db.get(), stuckUri.c_str());
    if (!CASE_CHECK(ctx, stuckId > 0)) return;
    std::string value;
    CASE_CHECK(ctx, !StoredAttribute(ctx, db.get(), stuckId, "@uri", value));
    ESTDOC* none = ctx.lib.est_db_get_doc(db.get(), stuckId, 0);
    CASE_CHECK(ctx, none == nullptr);
    if (none) ctx.lib.est_doc_delete(none);
    // Its put fails with or without cleaning, and leaves the handle usable.
    Document again(ctx.lib, BuildDocument(ctx.lib, {stuckUri, {}, {"again"}, {}}));
    CASE_CHECK(ctx, ctx.lib.est_db_put_doc(db.get(), again.get(), ESTPDCLEAN) == 0);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 4);
    CASE_CHECK(ctx, ctx.lib.est_db_put_doc(db.get(), again.get(), 0) == 0);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 6);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_uri_to_id(db.get(), stuckUri.c_str()), stuckId);
    CASE_CHECK(ctx, PutDocument(ctx, db.get(), {"cvdx:full:after", {}, {"stored after the repair"}, {}}) > 0);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), sound + 1);
    // Its removal "succeeds", leaves the URI stuck, and counts a document that was never there.
    CASE_CHECK(ctx, ctx.lib.est_db_out_doc(db.get(), stuckId, ESTODCLEAN) != 0);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_uri_to_id(db.get(), stuckUri.c_str()), stuckId);
    CASE_CHECK_EQ(ctx, ctx.lib.est_db_doc_num(db.get()), sound);
    CASE_CHECK(ctx, db.Close() != 0);
  }
  // No repair or optimisation clears it.
  for (int options : {kRepairStrict, kRepairShoddy})
    CASE_CHECK(ctx, ctx.lib.est_db_repair(path.c_str(), options, &ecode));
  Database db(ctx.lib, ctx.lib.est_db_open(path.c_str(), ESTDBWRITER, &ecode));
  if (!CASE_CHECK(ctx, db.get() != nullptr)) return;
  ctx.lib.est_db_optimize(db.get(), 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_uri_to_id(db.get(), stuckUri.c_str()), stuckId);
  Document again(ctx.lib, BuildDocument(ctx.lib, {stuckUri, {}, {"again"}, {}}));
  CASE_CHECK(ctx, ctx.lib.est_db_put_doc(db.get(), again.get(), ESTPDCLEAN) == 0);
  CASE_CHECK_EQ(ctx, ctx.lib.est_db_error(db.get()), 4);
  std::string value;
  CASE_CHECK(ctx, StoredAttribute(ctx, db.get(), ctx.lib.est_db_uri_to_id(db.get(), "cvdx:full:after"), "@uri", value));
}

void AVolumeWithoutRoomForANewDatabaseFailsItsCreation(CaseContext& ctx) {
  const std::string volume = SmallVolume(ctx);
  if (volume.empty()) return;
  const uint64_t volumeSize = VolumeSize(volume);
  if (!CASE_CHECK(ctx, volumeSize > 0 && volumeSize <= kLargestSmallVolume)) return;
  ScratchFolder folder("noroom", volume);
  const std::string ballast = (fs::path(folder.path()) / "ballast").string();
  const std::string path = (fs::path(folder.path()) / "index").string();
  // Some KiB free: room for small files, not for a database.
  if (!CASE_CHECK(ctx, FillVolume(folder.path(), ballast, 16 * 1024))) return;
  int ecode = -1;
  Database db(ctx.lib, ctx.lib.est_db_open(path.c_str(), kCreatingWriter, &ecode));
  CASE_CHECK(ctx, db.get() == nullptr);
  CASE_CHECK_EQ(ctx, ecode, 4);
}

}  // namespace

const std::vector<BehaviourCase>& FullVolumeCases() {
  static const std::vector<BehaviourCase> cases = {
      {"AFullVolumeFailsPutsAndLeavesTheUriBeingWrittenStuck", AFullVolumeFailsPutsAndLeavesTheUriBeingWrittenStuck},
      {"AVolumeWithoutRoomForANewDatabaseFailsItsCreation", AVolumeWithoutRoomForANewDatabaseFailsItsCreation},
  };
  return cases;
}
