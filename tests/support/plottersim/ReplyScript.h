#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace rv::plottersim {

// What a simulator answers to what it received: rules of a regular
// expression (searched anywhere in the received text) and a reply. The newest
// matching rule wins; a rule given a count is used that many times, then
// dropped. Without a matching rule the simulator gives its built-in answer.
template <typename Reply> class ReplyScript
{
public:
    void when(const QString &pattern, Reply reply, int times = -1)
    {
        m_rules.append(Rule {QRegularExpression(pattern), std::move(reply), times});
    }
    void clear() { m_rules.clear(); }

    std::optional<Reply> take(const QString &received)
    {
        for (qsizetype i = m_rules.size() - 1; i >= 0; --i) {
            Rule &rule = m_rules[i];
            if (!rule.pattern.match(received).hasMatch())
                continue;
            Reply reply = rule.reply;
            if (rule.remaining > 0 && --rule.remaining == 0)
                m_rules.removeAt(i);
            return reply;
        }
        return std::nullopt;
    }

private:
    struct Rule
    {
        QRegularExpression pattern;
        Reply reply;
        int remaining;  // -1: always
    };
    QList<Rule> m_rules;
};

// One thing a simulator received, with the milliseconds since it started.
struct Received
{
    qint64 atMs = 0;
    QByteArray data;
};

class ReceivedLog
{
public:
    ReceivedLog() { m_clock.start(); }
    void add(const QByteArray &data) { m_entries.append(Received {m_clock.elapsed(), data}); }
    const QList<Received> &entries() const { return m_entries; }
    QList<QByteArray> data() const
    {
        QList<QByteArray> all;
        for (const Received &entry : m_entries)
            all.append(entry.data);
        return all;
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    void clear() { m_entries.clear(); }

private:
    QElapsedTimer m_clock;
    QList<Received> m_entries;
};

}  // namespace rv::plottersim
