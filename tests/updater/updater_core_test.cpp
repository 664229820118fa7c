// The Updater's logic: manifest, verification, confinement, downloads and the whole course,
// without a window, against the local HTTPS server.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestServer.h"
#include "UpdaterCore.h"
#include "UpdaterFlow.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Digest of the three bytes "abc", as DigestsFilesOfAnySize confirms through computeFileMd5.
const char* const MD5_ABC = "900150983cd24fb0d6963f7d28e17f72";
// Digest of empty content. An empty file yields it, while a directory or an absent file yields ""
// instead.
const char* const MD5_EMPTY = "d41d8cd98f00b204e9800998ecf8427e";

// Reduces a download list to its paths so that a whole list compares in one EXPECT_EQ.
std::vector<std::string> paths(const std::vector<ManifestFile>& list) {
    std::vector<std::string> out;
    for (const auto& f : list) out.push_back(f.path);
    return out;
}

class CoreTest : public ::testing::Test {
protected:
    // g_debug, g_pumpHook and the two environment variables are process-wide, so each test resets
    // them. Otherwise a debug log or a trusted CA from an earlier test would change later results.
    void SetUp() override {
        g_debug = false;
        g_pumpHook = nullptr;
        unsetenv("ASHENVIGIL_UPDATE_URL");
        unsetenv("ASHENVIGIL_CA_FILE");
    }
    TempCwd cwd;
};

// --- manifest ---

TEST_F(CoreTest, ReadsOnlyTheFirstValueOfTheManifestFile) {
    const struct {
        const char* text;
        ManifestError expected;
    } cases[] = {
        {"{\"files\": []}", ManifestError::None},
        {"  \n{\"files\": []} trailing text { not json", ManifestError::None},
        {"{\"files\": []}{\"files\": 3}", ManifestError::None},
        {"", ManifestError::Parse},
        {"<html>404</html>", ManifestError::Parse},
        {"{\"files\": [}", ManifestError::Parse},
        {"// note\n{\"files\": []}", ManifestError::Parse},
        {"{\"files\": [] /* note */}", ManifestError::Parse},
    };
    // readManifest parses only the first JSON value: leading whitespace and anything after that
    // value are ignored, even a second object. Comments before or inside the value, and empty or
    // non-JSON files, give Parse. A file that cannot be opened gives Open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempCwd::write("update_temp.json", c.text);
        json manifest;
        EXPECT_EQ(readManifest("update_temp.json", manifest), c.expected);
    }
    json manifest;
    EXPECT_EQ(readManifest("absent.json", manifest), ManifestError::Open);
}

TEST_F(CoreTest, TakesEntriesFromEveryShapeOfFiles) {
    // Closes each entry with a digest that matches no local file. None of the paths exist in the
    // temporary directory, so every accepted entry is due.
    const std::string e = ", \"md5\": \"0\"}";
    const struct {
        std::string manifest;
        ManifestError expected;
        std::vector<std::string> due;
    } cases[] = {
        {"{}", ManifestError::None, {}},
        {"{\"version\": \"1.006\", \"files\": null}", ManifestError::None, {}},
        {"{\"files\": []}", ManifestError::None, {}},
        {"{\"files\": [{\"path\": \"b\"" + e + ", {\"path\": \"a\"" + e + "]}", ManifestError::None, {"b", "a"}},
        {"{\"files\": {\"z\": {\"path\": \"1\"" + e + ", \"B\": {\"path\": \"2\"" + e +
             ", \"a\": {\"path\": \"3\"" + e + "}}",
         ManifestError::None, {"2", "3", "1"}},
        {"{\"files\": [{\"path\": \"x\"" + e + ", {\"path\": \"x\"" + e + "]}", ManifestError::None, {"x", "x"}},
        {"{\"files\": [{\"path\": \"x\", \"md5\": \"0\", \"size\": 3, \"extra\": [1]}]}", ManifestError::None, {"x"}},
        {"{\"files\": \"a\"}", ManifestError::Structure, {}},
        {"{\"files\": 3}", ManifestError::Structure, {}},
        {"{\"files\": true}", ManifestError::Structure, {}},
        {"{\"files\": [\"a\"]}", ManifestError::Structure, {}},
        {"{\"files\": [{\"path\": \"a\"}]}", ManifestError::Structure, {}},
        {"{\"files\": [{\"md5\": \"0\"}]}", ManifestError::Structure, {}},
        {"{\"files\": [{\"path\": 1, \"md5\": \"0\"}]}", ManifestError::Structure, {}},
        {"{\"files\": [{\"path\": \"a\", \"md5\": null}]}", ManifestError::Structure, {}},
        // A bad entry after good ones still fails the whole list.
        {"{\"files\": [{\"path\": \"a\"" + e + ", {\"path\": \"b\"}]}", ManifestError::Structure, {}},
        {"[{\"path\": \"a\", \"md5\": \"0\"}]", ManifestError::Structure, {}},
        {"\"files\"", ManifestError::Structure, {}},
    };
    // An array keeps manifest order and duplicates. An object is taken in key order: "B" (0x42)
    // sorts before "a" (0x61) and "z", giving 2, 3, 1. Extra fields are ignored. A non-container
    // "files", an entry without a string path and a string md5, or a top-level array or string
    // gives Structure, and the list then stays empty even when good entries came first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        std::vector<ManifestFile> list;
        EXPECT_EQ(buildDownloadList(json::parse(c.manifest), list), c.expected);
        EXPECT_EQ(paths(list), c.due);
    }
}

TEST_F(CoreTest, HostilePathsFailTheWholeManifest) {
    const struct {
        std::string path;
        bool confined;
    } cases[] = {
        {"Sounds/Music/intro.wav", true},
        {"Sounds\\step.wav", true},
        {"AshenVigil", true},
        {"a..b/..c", true},
        {"/etc/passwd", false},
        {"\\Windows\\x.dll", false},
        {"C:x.txt", false},
        {"c:\\x.txt", false},
        {"..", false},
        {"../x", false},
        {"Sounds/../../x", false},
        {"Sounds\\..\\..\\x", false},
        {"Sounds/..", false},
        {"a//b", false},
        {"a/", false},
        {"", false},
        {"./a", false},
        {std::string("..\0/x", 4), false},
        {"a\nb", false},
    };
    // Confined paths are relative and may use either separator. Rejected are a leading separator,
    // a drive letter with or without a separator, any ".." or "." component, empty components as
    // in "a//b", "a/" and "", an embedded NUL and a line feed; ".." inside a name, as in "a..b",
    // is allowed. The length 4 keeps the NUL case intact, since the literal alone would stop at
    // "..".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isConfinedPath(c.path), c.confined);
        // The tested path follows a good entry, so a single bad path must fail the whole manifest
        // rather than be skipped.
        json manifest = {{"files", json::array({{{"path", "ok.txt"}, {"md5", MD5_ABC}},
                                                {{"path", c.path}, {"md5", MD5_ABC}}})}};
        std::vector<ManifestFile> list;
        EXPECT_EQ(buildDownloadList(manifest, list), c.confined ? ManifestError::None : ManifestError::Structure);
    }
}

TEST_F(CoreTest, ListsMissingAndStaleFilesAndLogsEachEntry) {
    g_debug = true;
    TempCwd::write("good.txt", "abc");
    TempCwd::write("stale.txt", "abd");
    TempCwd::write("upper.txt", "abc");
    fs::create_directory("dir");
    fs::create_directory("dir2");
    json manifest = {{"files", json::array({
                                   {{"path", "good.txt"}, {"md5", MD5_ABC}},
                                   {{"path", "stale.txt"}, {"md5", MD5_ABC}},
                                   {{"path", "upper.txt"}, {"md5", "900150983CD24FB0D6963F7D28E17F72"}},
                                   {{"path", "missing/x.txt"}, {"md5", MD5_ABC}},
                                   {{"path", "dir"}, {"md5", MD5_EMPTY}},
                                   {{"path", "dir2"}, {"md5", ""}},
                                   {{"path", "missing2"}, {"md5", ""}},
                               })}};
    std::vector<ManifestFile> list;
    ASSERT_EQ(buildDownloadList(manifest, list), ManifestError::None);
    // good.txt matches and is left out, while stale.txt ("abd") differs. upper.txt has the right
    // digest in capitals and is still due, so the comparison is case-sensitive. "dir" digests to
    // "", which differs from MD5_EMPTY, so it is due; "dir2" lists "" and matches. "missing2" also
    // lists "" yet is due, so a missing file is listed whatever its digest.
    EXPECT_EQ(paths(list), (std::vector<std::string>{"stale.txt", "upper.txt", "missing/x.txt", "dir", "missing2"}));
    // The entry keeps the manifest's digest for the verified download that follows.
    EXPECT_EQ(list[0].md5, MD5_ABC);
    EXPECT_EQ(TempCwd::read("updater.log"),
              "[OK] good.txt\n[TODO] stale.txt\n[TODO] upper.txt\n[TODO] missing/x.txt\n"
              "[TODO] dir\n[OK] dir2\n[TODO] missing2\n");
}

TEST_F(CoreTest, WithoutDebugNoLogIsWritten) {
    // Log does nothing without g_debug, and neither does the logging inside buildDownloadList.
    Log("anything");
    json manifest = {{"files", json::array({{{"path", "a"}, {"md5", MD5_ABC}}})}};
    std::vector<ManifestFile> list;
    buildDownloadList(manifest, list);
    EXPECT_FALSE(fs::exists("updater.log"));
}

TEST_F(CoreTest, DigestsFilesOfAnySize) {
    TempCwd::write("empty", "");
    TempCwd::write("abc", "abc");
    TempCwd::write("big", std::string(20000, 'a'));
    std::string pattern;
    for (int i = 0; i < 100; ++i)
        for (int b = 0; b < 256; ++b) pattern += static_cast<char>(b);
    // 20000 bytes and a 25600-byte pattern holding every byte value 100 times check larger and
    // binary content; absent files and directories digest to "".
    TempCwd::write("binary", pattern);
    fs::create_directory("dir");
    EXPECT_EQ(computeFileMd5("empty"), MD5_EMPTY);
    EXPECT_EQ(computeFileMd5("abc"), MD5_ABC);
    EXPECT_EQ(computeFileMd5("big"), "9bb57f821953f3c232116e38badc8e96");
    EXPECT_EQ(computeFileMd5("binary"), "c73a756d7c65cb6991030bff87439016");
    EXPECT_EQ(computeFileMd5("absent"), "");
    EXPECT_EQ(computeFileMd5("dir"), "");
}

TEST_F(CoreTest, FileUrlsNameExactlyTheListedFile) {
    const std::string base = "https://h/updates/";
    EXPECT_EQ(fileUrl(base, "Sounds/Music/intro.wav"), base + "Sounds/Music/intro.wav");
    // Backslashes become slashes and a space becomes %20.
    EXPECT_EQ(fileUrl(base, "Sounds\\a b.wav"), base + "Sounds/a%20b.wav");
    // '#', '?' and '%' are percent-encoded so the server sees the whole name as a path, not a
    // fragment or a query; '=' is left as it is.
    EXPECT_EQ(fileUrl(base, "a#1?x=%.wav"), base + "a%231%3Fx=%25.wav");
    // Bytes outside ASCII are percent-encoded one by one with uppercase hex.
    EXPECT_EQ(fileUrl(base, "\xc3\xa9t\xc3\xa9.wav"), base + "%C3%A9t%C3%A9.wav");
}

TEST_F(CoreTest, BaseUrlOverrideMustStayHttps) {
    const std::string builtIn = updateBaseUrl();
    setenv("ASHENVIGIL_UPDATE_URL", "https://mirror.example.org/updates", 1);
    // A base without a trailing slash gets one.
    EXPECT_EQ(updateBaseUrl(), "https://mirror.example.org/updates/");
    setenv("ASHENVIGIL_UPDATE_URL", "http://mirror.example.org/updates/", 1);
    // Any scheme other than https falls back to the built-in base read before the variable was
    // set.
    EXPECT_EQ(updateBaseUrl(), builtIn);
    setenv("ASHENVIGIL_UPDATE_URL", "ftp://mirror.example.org/updates/", 1);
    EXPECT_EQ(updateBaseUrl(), builtIn);
}

// --- downloads against the test server ---

class DownloadTest : public CoreTest {
protected:
    // Serves a 3-byte file and a 200000-byte file; downloads go under game/.
    void SetUp() override {
        CoreTest::SetUp();
        TempCwd::write("release/a.txt", "abc");
        TempCwd::write("release/big.bin", std::string(200000, 'z'));
        fs::create_directory("game");
    }
    void trust(const TestServer& server) { setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1); }
    // Collects any file under game/ whose name contains ".part-"; every download test requires
    // none to remain, whether the download succeeded or failed.
    static std::vector<std::string> leftovers() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator("game"))
            if (e.path().filename().string().find(".part-") != std::string::npos) out.push_back(e.path().string());
        return out;
    }
    // Digest checking is on, with stallSeconds kept at 2 so that the stalled-body case ends
    // quickly.
    DownloadOptions verified(const std::string& md5) {
        DownloadOptions o;
        o.verifyDigest = true;
        o.expectedMd5 = md5;
        o.stallSeconds = 2;
        return o;
    }
};

TEST_F(DownloadTest, StoresTheFileInNewDirectories) {
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    trust(server);
    // Neither game/new nor game/new/deeper exists beforehand; downloadFile must create both.
    ASSERT_TRUE(downloadFile(server.baseUrl() + "a.txt", "game/new/deeper/a.txt", verified(MD5_ABC)));
    EXPECT_EQ(TempCwd::read("game/new/deeper/a.txt"), "abc");
    // The expected digest comes from the served copy, so the large download verifies.
    ASSERT_TRUE(downloadFile(server.baseUrl() + "big.bin", "game/big.bin", verified(computeFileMd5("release/big.bin"))));
    EXPECT_EQ(TempCwd::read("game/big.bin"), std::string(200000, 'z'));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(DownloadTest, AReplacedFileKeepsItsMode) {
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    trust(server);
    TempCwd::write("game/AshenVigil", "old program");
    // Mode 0755 gives the owner execute permission, which the replaced file must keep even though
    // its new content comes from a plain text file.
    fs::permissions("game/AshenVigil", fs::perms(0755));
    ASSERT_TRUE(downloadFile(server.baseUrl() + "a.txt", "game/AshenVigil", verified(MD5_ABC)));
    EXPECT_EQ(fs::status("game/AshenVigil").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(DownloadTest, AFailedDownloadLeavesTheOldFileUntouched) {
    const struct {
        const char* name;
        std::vector<std::string> faults;
        bool untrusted;
        std::string md5;
    } cases[] = {
        {"404", {"big.bin=404"}, false, ""},
        {"500", {"big.bin=500"}, false, ""},
        {"cut short", {"big.bin=cut"}, false, ""},
        {"connection reset", {"big.bin=reset"}, false, ""},
        {"stalled body", {"big.bin=stall"}, false, ""},
        {"no answer", {"big.bin=hang"}, false, ""},
        {"wrong content", {"big.bin=wrong"}, false, ""},
        {"digest differs", {}, false, MD5_ABC},
        {"digest in upper case", {}, false, "UPPER"},
        {"untrusted certificate", {}, true, ""},
    };
    // Unless a case names its own digest, the expected one is the correct digest of the served
    // file, so only the fault makes the download fail.
    const std::string good = computeFileMd5("release/big.bin");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempCwd::write("game/big.bin", "old content");
        // A new server per case, since faults and the certificate choice are fixed when it starts.
        TestServer server("release", c.faults, c.untrusted);
        ASSERT_TRUE(server.ready());
        // The CA is set even for the untrusted case, whose server presents a certificate from an
        // unknown authority and must still be refused.
        trust(server);
        EXPECT_FALSE(downloadFile(server.baseUrl() + "big.bin", "game/big.bin", verified(c.md5.empty() ? good : c.md5)));
        // Whatever the failure, the old content stays and no temporary is left behind.
        EXPECT_EQ(TempCwd::read("game/big.bin"), "old content");
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST_F(DownloadTest, NoServerAndPlainHttpFail) {
    EXPECT_FALSE(downloadFile("https://127.0.0.1:9/updates/a.txt", "game/a.txt"));
    EXPECT_FALSE(downloadFile("http://127.0.0.1:9/updates/a.txt", "game/a.txt"));
    // Both calls must fail, and neither may leave game/a.txt.
    EXPECT_FALSE(fs::exists("game/a.txt"));
}

// --- the whole course, with a recording window ---

class RecordingUi : public UpdaterUi {
public:
    // Every UI call is appended as a short string so that a whole run compares as one sequence.
    std::vector<std::string> events;
    // Makes createWindow report failure.
    bool windowFails = false;
    bool createWindow() override {
        events.push_back("window");
        return !windowFails;
    }
    void setStatus(const std::string& text) override { events.push_back("status " + text); }
    void setProgress(int percent) override { events.push_back("bar " + std::to_string(percent)); }
    void sleepMs(unsigned ms) override { events.push_back("sleep " + std::to_string(ms)); }
    void showError(const std::string& text) override { events.push_back("error " + text); }
    void launchGame() override { events.push_back("launch"); }
    void destroyWindow() override { events.push_back("destroy"); }
};

class FlowTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        fs::create_directory("game");
        TempCwd::write("release/one.txt", "abc");
        TempCwd::write("release/Sounds/two.wav", "two");
        TempCwd::write("release/Sounds/Music/three.wav", "three");
    }
    void manifest(const json& files) {
        // Writes the served manifest with version 1.006 and the given files value.
        TempCwd::write("release/update.json", json{{"version", "1.006"}, {"files", files}}.dump());
    }
    // The digest comes from the served copy, so the entry always matches what the server sends.
    json entry(const std::string& path) { return {{"path", path}, {"md5", computeFileMd5("release/" + path)}}; }
    int run(const TestServer& server, RecordingUi& ui) {
        setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1);
        // runUpdater works in the current directory, so the run happens inside game/. The
        // directory is restored afterwards for the checks and cleanup that follow.
        fs::current_path("game");
        DownloadOptions options;
        options.stallSeconds = 2;
        const int code = runUpdater(ui, "", server.baseUrl(), options);
        fs::current_path("..");
        return code;
    }
    // Events every run starts with once the window exists: the preparing status, bar 0, a 900 ms
    // pause, then the checking status.
    const std::vector<std::string> opening = {"window", "status Preparation de la mise a jour...", "bar 0",
                                              "sleep 900", "status Verification des mises a jour..."};
    static std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(FlowTest, ThreeFilesDueAreDownloadedWithTheirProgress) {
    manifest(json::array({entry("one.txt"), entry("Sounds/two.wav"), entry("Sounds/Music/three.wav")}));
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    RecordingUi ui;
    EXPECT_EQ(run(server, ui), 0);
    // The status with the count comes before each download and the bar after it. Progress after
    // file k of 3 is k*100/3 in integers: 33, 66, 100. Then come the done status, a 700 ms pause,
    // launch and destroy.
    EXPECT_EQ(ui.events, concat(opening, {"bar 0", "status Mise a jour en cours... (1/3)", "bar 33",
                                          "status Mise a jour en cours... (2/3)", "bar 66",
                                          "status Mise a jour en cours... (3/3)", "bar 100",
                                          "status Mise a jour terminee. Lancement du jeu...", "sleep 700",
                                          "launch", "destroy"}));
    EXPECT_EQ(TempCwd::read("game/Sounds/Music/three.wav"), "three");
    // The local manifest copy update_temp.json must not remain after a run.
    EXPECT_FALSE(fs::exists("game/update_temp.json"));
}

TEST_F(FlowTest, NothingDueGoesStraightToTheGame) {
    manifest(json::array({entry("one.txt")}));
    TempCwd::write("game/one.txt", "abc");
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    RecordingUi ui;
    EXPECT_EQ(run(server, ui), 0);
    // With nothing due there is no download status, only the up-to-date status, a full bar and a
    // 600 ms pause before launch.
    EXPECT_EQ(ui.events, concat(opening, {"status Votre jeu est deja a jour.", "bar 100", "sleep 600", "launch",
                                          "destroy"}));
    EXPECT_FALSE(fs::exists("game/update_temp.json"));
}

TEST_F(FlowTest, EachFailureEndsWithItsErrorAndWithoutTheGame) {
    const json good = json::array({entry("one.txt"), entry("Sounds/two.wav")});
    const struct {
        const char* name;
        std::string manifestText;
        std::vector<std::string> faults;
        std::string error;
        bool firstFileKept;
    } cases[] = {
        {"manifest unreachable", good.dump(), {"update.json=500"}, ERROR_MANIFEST_DOWNLOAD, false},
        {"manifest not json", "<html>", {}, ERROR_MANIFEST_PARSE, false},
        {"manifest badly shaped", "{\"files\": 7}", {}, ERROR_MANIFEST_STRUCTURE, false},
        {"hostile path", json{{"files", json::array({entry("one.txt"), {{"path", "../x"}, {"md5", MD5_ABC}}})}}.dump(),
         {}, ERROR_MANIFEST_STRUCTURE, false},
        {"second file fails", json{{"files", good}}.dump(), {"Sounds/two.wav=cut"}, ERROR_FILE_DOWNLOAD, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty game directory.
        fs::remove_all("game");
        fs::create_directory("game");
        TempCwd::write("release/update.json", c.manifestText);
        TestServer server("release", c.faults);
        ASSERT_TRUE(server.ready());
        RecordingUi ui;
        EXPECT_EQ(run(server, ui), 1);
        ASSERT_FALSE(ui.events.empty());
        EXPECT_EQ(ui.events.back(), "error " + c.error);
        EXPECT_EQ(std::count(ui.events.begin(), ui.events.end(), "launch"), 0);
        // Files are installed one at a time. When the second fails, the first already installed
        // stays. Manifest errors stop before any download, so one.txt is absent then.
        EXPECT_EQ(fs::exists("game/one.txt"), c.firstFileKept);
        EXPECT_FALSE(fs::exists("game/Sounds/two.wav"));
        // The "../x" entry must not have written anything outside the game directory.
        EXPECT_FALSE(fs::exists("../x"));
    }
}

TEST_F(FlowTest, AWindowThatCannotBeMadeIsAnError) {
    RecordingUi ui;
    ui.windowFails = true;
    // A window that cannot be made ends the run at once with code 1. Only the window attempt and
    // the error are recorded, so no status is shown and no check runs.
    EXPECT_EQ(runUpdater(ui, "", "https://127.0.0.1:9/updates/"), 1);
    EXPECT_EQ(ui.events, (std::vector<std::string>{"window", std::string("error ") + ERROR_WINDOW}));
}

}  // namespace
