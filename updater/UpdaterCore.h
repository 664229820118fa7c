#pragma once
// The Updater's work without any window: the manifest, local file verification, the debug log
// and HTTPS downloads. The window side plugs in its message pump through g_pumpHook.
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// One entry of the download list.
struct ManifestFile {
    std::string path;
    std::string md5;
};

enum class ManifestError { None, Open, Parse, Structure };

extern bool g_debug;
// Runs the window's pending events; null while there is no window.
extern void (*g_pumpHook)();

// Appends one line to "updater.log" when g_debug is set.
void Log(const std::string& line);
// Runs every pending window event and returns at once.
void pumpMessages();

// Reads the first JSON value of the file; what follows it is not read.
ManifestError readManifest(const std::string& fileName, nlohmann::json& manifest);
ManifestError readManifestFrom(std::istream& in, nlohmann::json& manifest);
// Takes the entries of "files", keeps those that are missing or whose digest differs.
// Any malformed entry, or a path that would leave the game directory, fails the whole list.
ManifestError buildDownloadList(const nlohmann::json& manifest, std::vector<ManifestFile>& list);

// A relative path that stays inside the game directory: no leading separator, no drive
// letter, no "." or ".." or empty component, no control characters.
bool isConfinedPath(const std::string& path);
// The local name of a manifest path: backslashes become "/".
std::string localPathOf(const std::string& manifestPath);

// Digest of a local file as 32 lowercase hex digits; empty when it cannot be read.
std::string computeFileMd5(const std::string& path);
std::string md5Hex(const unsigned char digest[16]);

struct DownloadOptions {
    // When set, the content replaces the local file only if its digest text equals expectedMd5.
    bool verifyDigest = false;
    std::string expectedMd5;
    long connectTimeoutSeconds = 30;
    // A transfer that receives nothing for this long is abandoned.
    long stallSeconds = 30;
};

// Stores the body of url in localPath. The body goes to a temporary file beside it and is
// renamed over localPath only once complete, with a success status and the expected digest;
// on any failure the temporary file is removed and localPath is left as it was.
bool downloadFile(const std::string& url, const std::string& localPath,
                  const DownloadOptions& options = DownloadOptions());

// The update base URL: the built-in one, or ASHENVIGIL_UPDATE_URL when that is HTTPS.
std::string updateBaseUrl();
// The URL of a manifest path under the base: backslashes become "/", and every byte that
// would change the URL's meaning or cannot stand in it ("?", "#", "%", space, non-ASCII...)
// is percent-encoded, so that the URL names exactly that file.
std::string fileUrl(const std::string& base, const std::string& manifestPath);
