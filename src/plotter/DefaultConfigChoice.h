#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace rv::plotter {

// The built-in configuration the user picks for the saved machine and
// toolhead: the candidates they have, the one the choice names (held inside
// their list) and what each change announces.
class DefaultConfigChoice : public QObject
{
    Q_OBJECT

public:
    DefaultConfigChoice();
    ~DefaultConfigChoice() override;

    int choice() const { return m_choice; }
    void setChoice(int choice);
    // The file the choice names, or an error text when the saved hardware has none.
    QString name() const;
    // "product (board)" for each configuration of the saved hardware.
    QStringList candidates() const;
    // The commit the built-in configurations were taken from.
    QString bundledCommit() const;
    // The saved machine or toolhead changed: the name and the list may have.
    void savedHardwareChanged();
    // The resource to upload for the choice; none, with a warning, when the
    // saved hardware has no configuration.
    std::optional<QString> pathToUpload() const;

Q_SIGNALS:
    void choiceChanged();
    void nameChanged();
    void candidatesChanged();

private:
    int m_choice = 0;
};

}  // namespace rv::plotter
