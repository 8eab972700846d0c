#pragma once
// The file of one registry root. Reading takes the file as it is (writers replace it with a
// rename, so a reader sees either the old or the new file whole). Changing takes an flock on a
// separate lock file, reads the file again, applies the change and writes a temporary file that
// is flushed and renamed over the old one; a damaged file is reported and never replaced.

#include "platform/registry/RegistryKeyNode.h"

#include <functional>
#include <string>

namespace qvx::registry {

class RegistryStore {
 public:
  RegistryStore(std::string folder, std::string rootName);

  // A missing file is an empty root. On failure detail tells what went wrong.
  LONG load(RegistryKeyNode& root, std::string& detail) const;

  // The change answers a result code and sets changed when it altered the tree; the file is
  // rewritten only for a successful change that altered something.
  using Change = std::function<LONG(RegistryKeyNode& root, bool& changed)>;
  LONG modify(const Change& change, std::string& detail) const;

  std::string filePath() const { return m_folder + "/" + m_rootName + ".reg"; }
  std::string lockPath() const { return m_folder + "/" + m_rootName + ".lock"; }

 private:
  LONG writeAtomically(const std::string& text, std::string& detail) const;

  std::string m_folder;
  std::string m_rootName;
};

}  // namespace qvx::registry
