#pragma once

#include <QString>

// The stand-in's data (uploads, results, the cloud store) is other people's files: its
// folders are the owner's only (0700) and so are its files (0600).
namespace PrivateFiles {

// Makes the folder, and any parent that is missing, owner-only; an existing folder is
// made owner-only too. False when it cannot be made.
bool makeFolder(const QString &path);

// Restricts a file that the stand-in wrote to its owner.
bool restrict(const QString &file);

}
