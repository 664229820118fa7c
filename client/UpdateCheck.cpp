#include "UpdateCheck.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "Audio.h"
#include "Core.h"
#include "main.h"
#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/Launch.h"

#ifndef ASHENVIGIL_DEFAULT_UPDATE_URL
#define ASHENVIGIL_DEFAULT_UPDATE_URL "https://localhost/updates/"
#endif

namespace {

bool isHttps(const std::string& url) {
    static const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
        if (c != scheme[i]) return false;
    }
    return true;
}

}  // namespace

std::string updateBaseUrl() {
    std::string base = ASHENVIGIL_DEFAULT_UPDATE_URL;
    // The override may only point at another HTTPS server.
    if (const char* env = std::getenv("ASHENVIGIL_UPDATE_URL"); env && isHttps(env)) base = env;
    if (!base.empty() && base.back() != '/') base += '/';
    return base;
}

bool checkUpdate() {
    platform::HttpRequest request;
    request.url = updateBaseUrl() + "update.json";
    request.agent = "AshenVigilCheck";
    // A silent server must not hold the game's start for long.
    request.connectTimeoutMs = 5000;
    request.totalTimeoutMs = 15000;
    std::string body;
    if (!platform::httpGet(request, body)) return false;

    std::string version;
    try {
        // Strict: one value and nothing but white space after it; no comments.
        const nlohmann::json manifest = nlohmann::json::parse(body);
        version = manifest.at("version").get<std::string>();
    } catch (const std::exception&) {
        return false;
    }
    if (!(version > APP_VERSION)) return false;

    say("Une version plus récente est disponible. Préparation du téléchargement.");
    platform::sleepMs(2000);
    platform::launchProgram("Updater");
    // The audio device is already open and its mixing thread running; the process may only
    // end once that thread has been stopped.
    cleanupAudio();
    std::exit(0);
}
