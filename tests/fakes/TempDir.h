/*
 * Gives each test its own temporary working directory for the object's lifetime. The constructor
 * creates a unique directory with mkdtemp and changes into it. The destructor changes back to the
 * previous directory before deleting the tree. Copying is deleted, so only one object restores and
 * removes a given directory. write and read work on paths relative to the current directory.
 */
#pragma once
// Runs a test inside a fresh temporary directory, as the game runs inside its game directory.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

class TempCwd {
public:
    TempCwd() {
        std::string templ = (std::filesystem::temp_directory_path() / "ashenvigil-test-XXXXXX").string();
        dir_ = mkdtemp(templ.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~TempCwd() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        // The error_code overload keeps removal failures from throwing out of the destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    TempCwd(const TempCwd&) = delete;
    TempCwd& operator=(const TempCwd&) = delete;

    const std::filesystem::path& path() const { return dir_; }

    static void write(const std::string& name, const std::string& content) {
        std::filesystem::path p(name);
        // Missing parent folders are created, so nested names like "dir/file" can be written.
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};
