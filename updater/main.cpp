// The Updater program: its GTK progress window and error boxes around the update course.
#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <spawn.h>

#include "UpdaterFlow.h"

extern char** environ;

GtkWidget* g_hWnd = nullptr;
GtkWidget* g_hLabel = nullptr;
GtkWidget* g_hProgress = nullptr;

namespace {

bool g_gtkReady = false;

void pumpGtk() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The player cannot close the window while files are being replaced.
gboolean onCloseRequest(GtkWidget*, GdkEvent*, gpointer) {
    gdk_display_beep(gdk_display_get_default());
    return TRUE;
}

class GtkUi : public UpdaterUi {
public:
    bool createWindow() override {
        if (!gtk_init_check(nullptr, nullptr)) return false;
        g_gtkReady = true;
        g_pumpHook = pumpGtk;

        g_hWnd = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        if (!g_hWnd) return false;
        gtk_window_set_title(GTK_WINDOW(g_hWnd), "Ashen Vigil - Mise a jour en cours");
        gtk_window_set_default_size(GTK_WINDOW(g_hWnd), 520, 160);
        gtk_widget_set_size_request(g_hWnd, 520, 160);
        gtk_window_set_resizable(GTK_WINDOW(g_hWnd), FALSE);
        // A dialog-type window: window managers give it no minimise or maximise button.
        gtk_window_set_type_hint(GTK_WINDOW(g_hWnd), GDK_WINDOW_TYPE_HINT_DIALOG);
        g_signal_connect(g_hWnd, "delete-event", G_CALLBACK(onCloseRequest), nullptr);

        GtkWidget* layout = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(g_hWnd), layout);

        g_hLabel = gtk_label_new(TEXT_CHECKING_FILES);
        gtk_label_set_xalign(GTK_LABEL(g_hLabel), 0.0f);
        gtk_widget_set_size_request(g_hLabel, 470, 20);
        gtk_fixed_put(GTK_FIXED(layout), g_hLabel, 20, 20);

        g_hProgress = gtk_progress_bar_new();
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(g_hProgress), 0.0);
        gtk_widget_set_size_request(g_hProgress, 470, 22);
        gtk_fixed_put(GTK_FIXED(layout), g_hProgress, 20, 55);

        gtk_widget_show_all(g_hWnd);
        // Painted at once, before the first pause.
        gdk_display_flush(gdk_display_get_default());
        pumpGtk();
        return true;
    }

    void setStatus(const std::string& text) override {
        if (!g_hLabel) return;
        gtk_label_set_text(GTK_LABEL(g_hLabel), text.c_str());
        pumpGtk();
    }

    void setProgress(int percent) override {
        if (!g_hProgress) return;
        if (percent < 0) percent = 0;
        if (percent > 100) percent = 100;
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(g_hProgress), percent / 100.0);
        pumpGtk();
    }

    void sleepMs(unsigned ms) override {
        // Short slices, so that the window still repaints and refuses a close meanwhile.
        const gint64 end = g_get_monotonic_time() + static_cast<gint64>(ms) * 1000;
        for (;;) {
            pumpGtk();
            const gint64 left = end - g_get_monotonic_time();
            if (left <= 0) break;
            g_usleep(static_cast<gulong>(left < 10000 ? left : 10000));
        }
    }

    void showError(const std::string& text) override {
        // Also on the error stream, for whoever runs the Updater from a terminal or a script.
        std::fprintf(stderr, "Ashen Vigil: %s\n", text.c_str());
        std::fflush(stderr);
        if (!g_gtkReady) return;  // no display: nowhere to show a box
        GtkWidget* box = gtk_message_dialog_new(g_hWnd ? GTK_WINDOW(g_hWnd) : nullptr, GTK_DIALOG_MODAL,
                                                GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
        gtk_window_set_title(GTK_WINDOW(box), "Ashen Vigil");
        gtk_dialog_run(GTK_DIALOG(box));
        gtk_widget_destroy(box);
        pumpGtk();
    }

    void launchGame() override {
        const char* path = "./AshenVigil";
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // Its own session: the game outlives the Updater.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        char* argv[] = {const_cast<char*>(path), nullptr};
        pid_t pid = 0;
        posix_spawn(&pid, path, nullptr, &attr, argv, environ);
        posix_spawnattr_destroy(&attr);
    }

    void destroyWindow() override {
        if (!g_hWnd) return;
        gtk_widget_destroy(g_hWnd);
        g_hWnd = g_hLabel = g_hProgress = nullptr;
        pumpGtk();
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    GtkUi ui;
    return runUpdater(ui, commandLine, updateBaseUrl());
}
