// A file system that keeps every output in memory: the server builds songs as bvxc
// does and writes no file, keeping only what it reads back (the listing).
#pragma once

#include <map>
#include <string>

#include "files/file_system.h"

class MemoryFiles : public FileSystem {
  public:
    bool make(int directory, const std::string& name, mode_t mode, int& descriptor) override;
    bool open(const std::string& path, int& descriptor) override;
    bool write(int descriptor, const char* bytes, std::size_t size) override;
    bool set_mode(int, mode_t) override { return true; }
    bool sync(int) override { return true; }
    bool close(int) override { return true; }
    bool link(int directory, const std::string& from, const std::string& to) override;
    bool rename(int directory, const std::string& from, const std::string& to) override;
    bool remove(int directory, const std::string& name) override;

    // What the file `name` made in any directory holds, or none.
    const std::string* find(const std::string& name) const;

  private:
    // A file by its directory's descriptor and its name there.
    using Key = std::pair<int, std::string>;

    std::map<Key, std::string> files_;
    std::map<int, Key> open_;  // descriptor to file
    int next_ = 1000;
};
