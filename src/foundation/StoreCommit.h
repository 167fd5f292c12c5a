#pragma once
// One command's changes to the files of one store folder, made all together or not at all.
//
//     StoreCommit commit(profileFolder);
//     commit.ReplaceLines(submTempPath, submissions);
//     commit.AppendLines(dbMainPath, newRecords);
//     commit.Commit();          // throws StoreWriteError naming the file and the cause
//     state.SubmissionList = submissions;   // memory follows only after the files did
//
// The protocol (a redo record, see docs/ARCHITECTURE.md "Store commits"):
//  1. Stage: each replaced file's new content is written beside it as "<name>.new", each append's
//     bytes as "<name>.add"; every staged file is fsynced.
//  2. Commit point: the record "commit.vdb" naming every change (and, for an append, the size the
//     file had before it) is written as "commit.vdb.tmp", fsynced, renamed to "commit.vdb" and the
//     folder fsynced. Before this point a failure removes the staged files and the store is as it
//     was; from this point on the command has happened.
//  3. Apply: ".new" files are renamed over their targets; an append truncates its target to the
//     recorded size and writes the staged bytes there (so applying twice gives the same file);
//     removals unlink. The folder is fsynced.
//  4. The record is removed (folder fsynced), then the ".add" files.
// Recover runs before a folder is used: a leftover record is applied again (step 3 and 4), and
// staged files without a record are removed. When applying fails, it is tried once more at once;
// a record that still cannot be applied stays for the next Recover (Commit returns normally: the
// command has happened; Recover throws, so the next command of the folder reports the fault).

#include "foundation/StoreFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace velmora {

class StoreCommit {
public:
    // folder: the store folder every changed file lives in (a profile folder).
    explicit StoreCommit(QString folder);

    // path is a file directly inside the folder (a full path or a bare file name).
    void Replace(const QString& path, QByteArray bytes);
    void ReplaceLines(const QString& path, const LineList& lines);
    void Append(const QString& path, QByteArray bytes);
    void AppendLines(const QString& path, const LineList& lines);
    void Remove(const QString& path);

    [[nodiscard]] bool IsEmpty() const { return changes_.empty(); }

    // Makes every change, or none when it throws (only before the commit point). The folder must
    // exist. Throws StoreWriteError ("The file … could not be written: …").
    void Commit();

    // Finishes or drops what an interrupted commit left in the folder; nothing to do (and no
    // error) when the folder is missing. Throws StoreWriteError when a record cannot be applied,
    // StoreReadError when it cannot be read.
    static void Recover(const QString& folder);

    static constexpr const char* RecordName = "commit.vdb";

    // The bytes a list of lines is stored as: every line followed by CR LF.
    [[nodiscard]] static QByteArray LinesBytes(const LineList& lines);

private:
    enum class Kind { Replace, Append, Remove };
    struct Change {
        Kind kind;
        QString name; // file name inside the folder
        QByteArray bytes;
        std::int64_t oldSize = 0; // appends: the size the file had before
    };

    QString NameOf(const QString& path) const;

    QString folder_;
    std::vector<Change> changes_;
};

} // namespace velmora
