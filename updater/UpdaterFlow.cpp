/*
 * Runs one update in a fixed order: optional debug logging, the window, the manifest fetched to a
 * local copy, the list of missing or changed files, then each file downloaded against its digest
 * before the game starts. Any failure shows one error text through the UpdaterUi and returns 1 at
 * once, without launching the game or destroying the window. Status and progress go only through
 * the caller's UpdaterUi, and pumpMessages lets the window handle its events between steps.
 */
#include "UpdaterFlow.h"

#include <cstdio>

const char* const TEXT_CHECKING_FILES = "Verification des fichiers...";
const char* const TEXT_PREPARING = "Preparation de la mise a jour...";
const char* const TEXT_CHECKING_UPDATES = "Verification des mises a jour...";
const char* const TEXT_UP_TO_DATE = "Votre jeu est deja a jour.";
const char* const TEXT_DONE = "Mise a jour terminee. Lancement du jeu...";
const char* const ERROR_WINDOW = "Impossible de creer la fenetre de mise a jour.";
const char* const ERROR_MANIFEST_DOWNLOAD =
    "Impossible de verifier les mises a jour.\nVerifiez votre connexion Internet puis reessayez.";
const char* const ERROR_MANIFEST_OPEN = "Erreur interne: impossible de lire le manifeste.";
const char* const ERROR_MANIFEST_PARSE = "Erreur interne: manifeste de mise a jour invalide.";
const char* const ERROR_MANIFEST_STRUCTURE = "Erreur interne: structure du manifeste invalide.";
const char* const ERROR_FILE_DOWNLOAD =
    "Une erreur est survenue pendant la mise a jour.\n"
    "Veuillez reessayer. Si le probleme persiste, contactez le support.";

namespace {
const char* const JSON_NAME = "update.json";
const char* const MANIFEST_COPY = "update_temp.json";
}  // namespace

std::string downloadingText(size_t i, size_t n) {
    return "Mise a jour en cours... (" + std::to_string(i) + "/" + std::to_string(n) + ")";
}

int runUpdater(UpdaterUi& ui, const std::string& commandLine, const std::string& baseUrl,
               const DownloadOptions& options) {
    // The flag is found anywhere in the joined command line, so an argument merely containing
    // "--debug" also turns logging on.
    if (commandLine.find("--debug") != std::string::npos) {
        g_debug = true;
        Log("=== Ashen Vigil Updater (debug) ===");
    }
    if (!ui.createWindow()) {
        ui.showError(ERROR_WINDOW);
        return 1;
    }
    ui.setStatus(TEXT_PREPARING);
    ui.setProgress(0);
    ui.sleepMs(900);
    pumpMessages();

    ui.setStatus(TEXT_CHECKING_UPDATES);
    Log("Downloading update manifest...");
    // Starts from the caller's timeouts, but the manifest has no expected digest, so verification
    // is switched off.
    DownloadOptions manifestOptions = options;
    manifestOptions.verifyDigest = false;
    if (!downloadFile(baseUrl + JSON_NAME, MANIFEST_COPY, manifestOptions)) {
        Log("ERROR: cannot reach update server / download manifest");
        ui.showError(ERROR_MANIFEST_DOWNLOAD);
        return 1;
    }

    nlohmann::json manifest;
    std::vector<ManifestFile> list;
    ManifestError error = readManifest(MANIFEST_COPY, manifest);
    // The structure is checked only once parsing succeeded, so error holds the first failure.
    if (error == ManifestError::None) error = buildDownloadList(manifest, list);
    switch (error) {
        case ManifestError::None:
            break;
        case ManifestError::Open:
            Log("ERROR: cannot open update_temp.json");
            ui.showError(ERROR_MANIFEST_OPEN);
            return 1;
        case ManifestError::Parse:
            Log("ERROR: json parse failed");
            ui.showError(ERROR_MANIFEST_PARSE);
            return 1;
        case ManifestError::Structure:
            Log("ERROR: json structure unexpected");
            ui.showError(ERROR_MANIFEST_STRUCTURE);
            return 1;
    }

    if (list.empty()) {
        ui.setStatus(TEXT_UP_TO_DATE);
        ui.setProgress(100);
        ui.sleepMs(600);
    } else {
        const size_t n = list.size();
        for (size_t i = 0; i < n; ++i) {
            // The share of files finished before this one: with n = 4 the bar shows 0, 25, 50 and
            // 75, and reaches 100 only after the loop.
            const size_t percent = i * 100 / n;
            ui.setProgress(static_cast<int>(percent > 100 ? 100 : percent));
            ui.setStatus(downloadingText(i + 1, n));
            const ManifestFile& file = list[i];
            Log("Downloading: " + file.path);
            DownloadOptions fileOptions = options;
            fileOptions.verifyDigest = true;
            fileOptions.expectedMd5 = file.md5;
            // buildDownloadList already rejected any path that would leave the game directory, so
            // localPathOf only converts separators.
            if (!downloadFile(fileUrl(baseUrl, file.path), localPathOf(file.path), fileOptions)) {
                Log("ERROR download failed: " + file.path);
                ui.showError(ERROR_FILE_DOWNLOAD);
                return 1;
            }
            pumpMessages();
        }
        ui.setProgress(100);
        ui.setStatus(TEXT_DONE);
        ui.sleepMs(700);
    }

    // Reached only on success; every early return leaves the manifest copy on disk.
    std::remove(MANIFEST_COPY);
    ui.launchGame();
    ui.destroyWindow();
    return 0;
}
