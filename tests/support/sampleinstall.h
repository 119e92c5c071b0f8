#pragma once
// A playable install made by the fixture writers: a root folder that is both the install
// and the CD, its Data folder and art folders, and the settings file naming it. The
// writers run in order; data of later subsystems joins the table in sampleinstall.cpp.
#include <string>
#include <vector>

struct SampleInstallWriter {
    const char* what;
    // Writes into the install root; false when a file could not be written.
    bool (*write)(const std::string& root);
};
const std::vector<SampleInstallWriter>& sample_install_writers();

// Every writer into root (made when missing), then root/ballyard.ini; false (with the
// failing writer's name in *failed) when any step fails.
bool write_sample_install(const std::string& root, std::string* failed = nullptr);
// The settings file write_sample_install leaves.
std::string sample_settings_path(const std::string& root);

// The sample cvinit.bin text and the front-end texts of the start-up messages.
std::string sample_score_text();
std::vector<std::string> sample_frontend_texts();
