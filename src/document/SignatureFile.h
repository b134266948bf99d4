#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

// The user's signature: read once from its SVG or ZIP file, kept with the
// file's path and time, handed to every text render and dropped when the
// file is gone. The settings hold the path. GUI thread only.
class SignatureFile : public QObject
{
    Q_OBJECT

public:
    // Larger signature files (or ZIP entries) are refused before they are read.
    static constexpr qint64 kMaxBytes = qint64(50) << 20;
    struct ReadResult
    {
        bool ok = false;
        QString error;
        QByteArray data;
        double measure = 0.0;
    };
    // Reads a signature SVG, or the one SVG of a ZIP archive; the path is used as given.
    static ReadResult read(const QString &path);

    explicit SignatureFile(QObject *parent = nullptr);
    void setSettings(rv::settings::JSettings *settings) { m_settings = settings; }

    const QByteArray &data() const { return m_data; }
    double measure() const { return m_measure; }
    quint64 revision() const { return m_revision; }
    QString cachedPath() const { return m_cachedPath; }
    qint64 fileTime() const { return m_fileTime; }

    // Takes the file the user chose, given as a path or a "file:" URL; a
    // refused file empties the setting. True when that dropped a signature
    // that was in use.
    bool ingest(const QString &path);
    void clear();
    // Brings the signature up to date with the settings' file.
    void refresh();

signals:
    // The signature's bytes changed.
    void dataChanged();
    void rejected(const QString &reason);

private:
    void setData(const QByteArray &data);
    void take(const ReadResult &read, const QString &path, qint64 fileTime);
    void forget();

    rv::settings::JSettings *m_settings = nullptr;
    QByteArray m_data;
    double m_measure = 0.0;
    quint64 m_revision = 0;
    QString m_cachedPath;
    qint64 m_fileTime = -1;
};

}  // namespace rv::document
