#pragma once
// Shared helpers of the configuration tests: a scratch folder and the file as bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/configuration.h"

// A fresh folder under the temporary directory, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelcfg-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    // Names of the entries, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path m_path;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A configuration that collects the messages it reports instead of printing them. Saves that
// fail are retried by a thread of their own: tests that let it run read the messages through
// Messages().
struct QuietConfiguration {
    std::mutex lock;
    std::vector<std::string> messages;  // under lock
    CZelTenConfiguration config;        // after the messages: destroyed, with its retries, first
    explicit QuietConfiguration(const std::filesystem::path& folder) {
        config.SetDataDirectory(folder);
        config.SetErrorSink([this](const std::string& m) {
            std::lock_guard<std::mutex> guard(lock);
            messages.push_back(m);
        });
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
};
