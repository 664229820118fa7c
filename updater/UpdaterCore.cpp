/*
 * Keeps a game directory in step with a JSON manifest. readManifest parses it, and
 * buildDownloadList keeps the entries whose local file is missing or has a different MD5.
 * downloadFile then fetches each file over HTTPS with libcurl, streaming it through onBody into a
 * temporary file beside the target while hashing it. The temporary file replaces the target only
 * after the status, digest, mode and fsync all succeed. Long loops call pumpMessages so that a
 * host's g_pumpHook keeps its window answering. Log writes only when g_debug is set.
 */
#include "UpdaterCore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ASHENVIGIL_UPDATER_DEFAULT_URL
#define ASHENVIGIL_UPDATER_DEFAULT_URL "https://localhost/updates/"
#endif

// Log checks this on every call, and the host sets it.
bool g_debug = false;
// The host sets this to its message pump. While it is null, pumpMessages does nothing.
void (*g_pumpHook)() = nullptr;

namespace {

std::ofstream g_log;
// This is both the read size for hashing and the buffer size requested from curl.
constexpr size_t PIECE = 8192;

bool isHttps(const std::string& url) {
    static const char scheme[] = "https://";
    if (url.size() <= sizeof scheme - 1) return false;
    for (size_t i = 0; i < sizeof scheme - 1; ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace

void Log(const std::string& line) {
    if (!g_debug) return;
    // The log opens lazily, in append mode, relative to the current directory. If opening fails,
    // the line is dropped and the next call tries again. Each line is flushed at once.
    if (!g_log.is_open()) {
        g_log.open("updater.log", std::ios::out | std::ios::app);
        if (!g_log.is_open()) return;
    }
    g_log << line << '\n';
    g_log.flush();
}

void pumpMessages() {
    if (g_pumpHook) g_pumpHook();
}

ManifestError readManifest(const std::string& fileName, nlohmann::json& manifest) {
    std::ifstream in(fileName, std::ios::binary);
    // A missing file gives Open and bad content gives Parse, so the caller can tell them apart.
    if (!in.is_open()) return ManifestError::Open;
    return readManifestFrom(in, manifest);
}

ManifestError readManifestFrom(std::istream& in, nlohmann::json& manifest) {
    try {
        // The stream reader stops after the first complete value; comments are refused.
        in >> manifest;
    } catch (const std::exception&) {
        return ManifestError::Parse;
    }
    return ManifestError::None;
}

bool isConfinedPath(const std::string& path) {
    // For example, "Sounds/a.wav" and "Data\x" pass. "", "/etc", "C:x", "a//b", "a/" and "a/../b"
    // fail, the last three through an empty or dot component.
    if (path.empty()) return false;
    for (unsigned char c : path) {
        // Control bytes and DEL are refused anywhere in the path.
        if (c < 0x20 || c == 0x7F) return false;
    }
    if (path[0] == '/' || path[0] == '\\') return false;
    // A drive letter ("C:"), which Windows would take as another root.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return false;
    size_t start = 0;
    for (;;) {
        size_t end = path.find_first_of("/\\", start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::string localPathOf(const std::string& manifestPath) {
    // The result stays relative, so stat and open resolve it against the current directory.
    std::string local = manifestPath;
    for (char& c : local) {
        if (c == '\\') c = '/';
    }
    return local;
}

ManifestError buildDownloadList(const nlohmann::json& manifest, std::vector<ManifestFile>& list) {
    // The list is cleared first, so a failure never leaves part of a list. A missing or null
    // "files" gives an empty list and None.
    list.clear();
    try {
        if (!manifest.is_object()) return ManifestError::Structure;
        std::vector<const nlohmann::json*> entries;
        auto files = manifest.find("files");
        if (files != manifest.end() && !files->is_null()) {
            if (files->is_array() || files->is_object()) {
                // Object members come in ascending byte order of their names.
                for (const auto& entry : *files) entries.push_back(&entry);
            } else {
                return ManifestError::Structure;
            }
        }
        for (const nlohmann::json* entry : entries) {
            // Any bad entry throws and drops the whole list with Structure. That covers an entry
            // that is not an object, a path or md5 that is missing or not a string, and a path
            // that is not confined.
            if (!entry->is_object()) throw std::runtime_error("entry");
            const std::string path = entry->at("path").get<std::string>();
            const std::string md5 = entry->at("md5").get<std::string>();
            if (!isConfinedPath(path)) throw std::runtime_error("path");
            const std::string local = localPathOf(path);
            struct stat st;
            bool due = true;
            // A missing file is always due. An existing one is due unless its hash equals md5
            // exactly, and md5Hex writes lowercase, so an uppercase digest never matches.
            if (::stat(local.c_str(), &st) == 0) due = computeFileMd5(local) != md5;
            if (due) {
                list.push_back({path, md5});
                Log("[TODO] " + path);
            } else {
                Log("[OK] " + path);
            }
            // The host is pumped after each entry, since each may have hashed a large file.
            pumpMessages();
        }
    } catch (const std::exception&) {
        list.clear();
        return ManifestError::Structure;
    }
    return ManifestError::None;
}

std::string md5Hex(const unsigned char digest[16]) {
    static const char hex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Each byte becomes two lowercase hex digits, high nibble first, so 0xA7 gives "a7".
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 15];
    }
    return text;
}

std::string computeFileMd5(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat st;
    // Only a regular file can be hashed; a directory "cannot be opened" as one.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "";
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx);
        ::close(fd);
        return "";
    }
    unsigned char buffer[PIECE];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than ending the data.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a read error ends the data, as the end of the file would
        if (EVP_DigestUpdate(ctx, buffer, static_cast<size_t>(n)) != 1) {
            ok = false;
            break;
        }
        pumpMessages();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::string result;
    // The length check guarantees the 16 bytes that md5Hex reads. On any failure the result stays
    // empty.
    if (ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == 16) result = md5Hex(digest);
    EVP_MD_CTX_free(ctx);
    ::close(fd);
    return result;
}

namespace {

// downloadFile and the curl callbacks share this through WRITEDATA. fd stays -1 until the first
// accepted body chunk, md hashes exactly the bytes written, and failed records that onBody refused
// data.
struct Transfer {
    CURL* curl = nullptr;
    std::string localPath;
    std::string tempPath;
    int fd = -1;
    EVP_MD_CTX* md = nullptr;
    bool failed = false;
};

// The directories and the temporary file are made only once the server has answered.
bool openTemp(Transfer& t) {
    const std::filesystem::path local(t.localPath);
    if (local.has_parent_path()) {
        std::error_code ec;
        // Errors are ignored here. If the directory cannot be made, mkostemp fails below and so
        // does the download.
        std::filesystem::create_directories(local.parent_path(), ec);
    }
    // The temporary file sits in the target's own directory, so the final rename stays in one
    // directory. mkostemp fills in the XXXXXX and creates the file exclusively.
    std::string templ = t.localPath + ".part-XXXXXX";
    t.fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (t.fd < 0) return false;
    t.tempPath = templ;
    return true;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    Transfer& t = *static_cast<Transfer*>(user);
    const size_t total = size * count;
    long status = 0;
    // The status is checked on every chunk, so a non-200 body is never written. Returning 0
    // instead of total makes curl stop with a write error.
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        t.failed = true;
        return 0;
    }
    if (t.fd < 0 && !openTemp(t)) {
        t.failed = true;
        return 0;
    }
    size_t done = 0;
    // write may take only part of the data, so the loop continues from where it stopped.
    while (done < total) {
        const ssize_t n = ::write(t.fd, data + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            t.failed = true;
            return 0;
        }
        done += static_cast<size_t>(n);
    }
    // The chunk is hashed only after it is fully on disk, so the digest matches the file.
    EVP_DigestUpdate(t.md, data, total);
    pumpMessages();
    return total;
}

int onProgress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Keeps the window answering while the server is slow to send.
    pumpMessages();
    // Returning 0 lets the transfer continue.
    return 0;
}

mode_t currentUmask() {
    // The umask can only be read by setting it, so the old value is put back at once.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A replaced file keeps its mode (the game's programs stay executable); a new one gets the
// usual mode, executable for the two programs of the game.
mode_t modeFor(const std::string& localPath) {
    struct stat st;
    // 07777 keeps the permission bits plus setuid, setgid and sticky.
    if (::stat(localPath.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const std::string name = std::filesystem::path(localPath).filename().string();
    const bool program = name == "AshenVigil" || name == "Updater";
    // With umask 022, a new AshenVigil or Updater gets 0755 and any other new file gets 0644.
    return (program ? 0777 : 0666) & ~currentUmask();
}

}  // namespace

bool downloadFile(const std::string& url, const std::string& localPath, const DownloadOptions& options) {
    // The local static runs curl_global_init once per process and remembers a failure. A URL that
    // is not HTTPS is refused before any network use.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised || !isHttps(url)) return false;

    Transfer t;
    t.localPath = localPath;
    t.curl = curl_easy_init();
    t.md = EVP_MD_CTX_new();
    if (!t.curl || !t.md || EVP_DigestInit_ex(t.md, EVP_md5(), nullptr) != 1) {
        if (t.curl) curl_easy_cleanup(t.curl);
        EVP_MD_CTX_free(t.md);
        return false;
    }

    // The header list must outlive curl_easy_perform, so it is freed only at the end.
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    headers = curl_slist_append(headers, "Pragma: no-cache");

    CURL* c = t.curl;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Windows");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are not followed, so a 3xx answer is not 200 and the download fails.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const char* ca = std::getenv("ASHENVIGIL_CA_FILE"); ca && *ca) {
        // Added to the system's certificates, which stay trusted through the CA directory.
        curl_easy_setopt(c, CURLOPT_CAINFO, ca);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    // A status of 400 or more makes curl_easy_perform itself fail.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, static_cast<long>(PIECE));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    // The transfer aborts if it averages under 1 byte per second for stallSeconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    // Curl's timeouts then avoid signals, as libcurl requires in multithreaded programs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The status is checked again, because a response with no body never reaches onBody.
    bool ok = rc == CURLE_OK && status == 200 && !t.failed;
    if (ok && t.fd < 0) ok = openTemp(t);  // an empty body still makes an (empty) file

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (ok) ok = EVP_DigestFinal_ex(t.md, digest, &length) == 1 && length == 16;
    // The digest comparison happens only when verifyDigest is set.
    if (ok && options.verifyDigest) ok = md5Hex(digest) == options.expectedMd5;
    if (ok) ok = ::fchmod(t.fd, modeFor(localPath)) == 0;
    // fsync runs before the rename, so the replaced file's data is already on disk.
    if (ok) ok = ::fsync(t.fd) == 0;
    // The descriptor is closed whenever it was opened, success or not.
    if (t.fd >= 0 && ::close(t.fd) != 0) ok = false;
    // rename swaps the target in one step. On any failure the temporary file is removed and the
    // target is left as it was.
    if (ok) ok = ::rename(t.tempPath.c_str(), localPath.c_str()) == 0;
    if (!ok && !t.tempPath.empty()) ::unlink(t.tempPath.c_str());

    curl_slist_free_all(headers);
    curl_easy_cleanup(c);
    EVP_MD_CTX_free(t.md);
    return ok;
}

std::string updateBaseUrl() {
    std::string base = ASHENVIGIL_UPDATER_DEFAULT_URL;
    // An override may only move the updates to another HTTPS server.
    if (const char* env = std::getenv("ASHENVIGIL_UPDATE_URL"); env && isHttps(env)) base = env;
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

std::string fileUrl(const std::string& base, const std::string& manifestPath) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = base;
    for (unsigned char c : manifestPath) {
        // Other bytes are percent-encoded, and backslashes become slashes, so "Sounds\my file.wav"
        // gives "Sounds/my%20file.wav" and '%' itself becomes "%25".
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
        if (c == '\\') {
            url += '/';
        } else if (plain && c != 0) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}
