#pragma once

#include <QObject>

namespace rv::settings {
class JSettings;
}  // namespace rv::settings

namespace rv::document {

class svgConverter;

// The paper size and margins as the interface edits them: each write, with
// the machine limits, linked margins and the re-layout it causes, is one
// undo step of the controller's layout history. Writing the same settings
// straight to JSettings would clear that history instead.
class LayoutEdits : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float paperXuser READ paperXuser WRITE setPaperXuser NOTIFY paperXuserChanged)
    Q_PROPERTY(float paperYuser READ paperYuser WRITE setPaperYuser NOTIFY paperYuserChanged)
    Q_PROPERTY(float xMargin READ xMargin WRITE setXMargin NOTIFY xMarginChanged)
    Q_PROPERTY(float xMarginRight READ xMarginRight WRITE setXMarginRight NOTIFY xMarginRightChanged)
    Q_PROPERTY(float yMargin READ yMargin WRITE setYMargin NOTIFY yMarginChanged)
    Q_PROPERTY(float yMarginBottom READ yMarginBottom WRITE setYMarginBottom NOTIFY yMarginBottomChanged)
    Q_PROPERTY(bool linkMargins READ linkMargins WRITE setLinkMargins NOTIFY linkMarginsChanged)

public:
    // Neither pointer is owned; the controller outlives this object.
    LayoutEdits(rv::settings::JSettings *settings, svgConverter *converter, QObject *parent = nullptr);

    float paperXuser() const;
    float paperYuser() const;
    float xMargin() const;
    float xMarginRight() const;
    float yMargin() const;
    float yMarginBottom() const;
    bool linkMargins() const;

    void setPaperXuser(float value);
    void setPaperYuser(float value);
    void setXMargin(float value);
    void setXMarginRight(float value);
    void setYMargin(float value);
    void setYMarginBottom(float value);
    void setLinkMargins(bool value);

    enum class Side { Left, Right, Top, Bottom };

signals:
    void paperXuserChanged();
    void paperYuserChanged();
    void xMarginChanged();
    void xMarginRightChanged();
    void yMarginChanged();
    void yMarginBottomChanged();
    void linkMarginsChanged();

private:
    void setPaperSide(bool width, float value);
    void setMargin(Side side, float value);

    rv::settings::JSettings *m_settings = nullptr;
    svgConverter *m_converter = nullptr;
};

}  // namespace rv::document
