#pragma once

// The columns of the CSV file attached for the data merge, each with whether
// a field naming it would work. Watches the file, recognises unchanged
// content by its fingerprint, reads the header as a text-engine job and keeps
// the last few successful reads.

#include "templateeditor/MergeTokens.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv::templateeditor {

struct CsvColumn
{
    QString name;
    // A ColumnIssue code.
    int issue = 0;

    bool operator==(const CsvColumn &) const = default;
};

struct CsvColumnsState
{
    enum Status : int { None = 0, Loading = 1, Ready = 2, Error = 3 };

    int status = None;
    QString path;
    // 8 lower-case hex digits of the content's FNV-1a; empty when none was taken.
    QString fingerprint;
    std::vector<CsvColumn> columns;
    QString error;

    bool operator==(const CsvColumnsState &) const = default;
};

class TemplateCsvColumnsSource : public QObject
{
    Q_OBJECT

public:
    struct Read
    {
        bool ok = false;
        std::string error;
        std::vector<std::string> columns;
        std::vector<MergeProbe> probes;
    };
    // (path, contentChanged): contentChanged is true when the content differs
    // from the one last handed to the read function.
    using ReadFunction = std::function<Read(const std::string &, bool)>;

    // The merge's bound on a CSV file; a larger file is refused unread.
    static constexpr qint64 kFileByteLimit = 52'428'800;

    explicit TemplateCsvColumnsSource(QObject *parent = nullptr);
    ~TemplateCsvColumnsSource() override;

    void setPath(const QString &path);
    void refresh();
    CsvColumnsState snapshot() const { return m_state; }
    // An empty function restores defaultRead.
    void setReadFunction(ReadFunction read);
    int readCount() const { return m_readCount; }
    // Names this source's jobs in the text-engine executor.
    QString jobKey() const { return m_jobKey; }

    // The header through the shared text engine, and how the engine's merge
    // reads a field naming each column.
    static Read defaultRead(const std::string &path, bool contentChanged);
    // The probe document: one text element "f<i>" per column without control
    // bytes; none when no column qualifies.
    static std::optional<std::string> probeDocument(const std::vector<std::string> &columns);

signals:
    void changed();

private:
    void settle(CsvColumnsState state);
    void publish(CsvColumnsState state);
    void enqueueRead(const QString &fingerprint);
    // A queued read; it finds its source through the pointer, which the read
    // function may outlive.
    static void runRead(const QPointer<TemplateCsvColumnsSource> &self, const QString &path,
        const QString &fingerprint, std::uint64_t generation);
    void remember(const QString &fingerprint, const Read &read);
    const Read *cached(const QString &fingerprint) const;
    CsvColumnsState stateFrom(const Read &read, const QString &fingerprint) const;
    void onFileChanged(const QString &path);
    void onDirectoryChanged();

    const QString m_jobKey;
    QString m_path;
    ReadFunction m_read;
    int m_readCount = 0;
    std::uint64_t m_generation = 0;
    QString m_lastReadFingerprint;
    CsvColumnsState m_state;
    std::deque<std::pair<QString, Read>> m_cache;
    QFileSystemWatcher m_watcher;
};

}  // namespace rv::templateeditor
