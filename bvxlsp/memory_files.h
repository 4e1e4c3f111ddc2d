// A file system that keeps every output in memory: the server builds songs as bvxc
// does and writes no file, keeping only what it reads back (the listing).
#pragma once

#include <map>
#include <string>

#include "files/file_system.h"

class MemoryFiles : public FileSystem {
  public:
    bool make(const std::string& path, mode_t mode, int& descriptor) override;
    bool open(const std::string& path, int& descriptor) override;
    bool write(int descriptor, const char* bytes, std::size_t size) override;
    bool set_mode(int, mode_t) override { return true; }
    bool sync(int) override { return true; }
    bool close(int) override { return true; }
    bool link(const std::string& from, const std::string& to) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;

    // What the file `path` holds, or none.
    const std::string* find(const std::string& path) const;

  private:
    std::map<std::string, std::string> files_;  // by path
    std::map<int, std::string> open_;           // descriptor to path
    int next_ = 1000;
};
