#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "tests/hex/HexText.h"

namespace orvanta::testing {

// A fresh image and reader (over 1 MiB: on the heap) and a temporary directory per test.
class HexFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        dir_ = std::filesystem::temp_directory_path() / ("orvanta-hex-" + name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string writeFile(const std::string& text, const char* fileName = "image.hex") {
        const auto path = (dir_ / fileName).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int32_t loadText(const std::string& text) {
        return reader_->load(writeFile(text).c_str(), out_);
    }
    bool isLoaded(uint32_t address) const { return image_->isLoaded(address); }

    std::filesystem::path dir_;
    std::unique_ptr<FirmwareImage> image_ = std::make_unique<FirmwareImage>();
    std::unique_ptr<IntelHexReader> reader_ = std::make_unique<IntelHexReader>(*image_);
    const uint8_t* out_ = nullptr;
};

}  // namespace orvanta::testing
