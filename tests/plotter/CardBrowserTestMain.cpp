// Runs the tst_*.qml files of this folder against a card model registered as
// the application registers it ("SdFilesModel" of "RivvelVantor") and filled
// from the simulated controller's card through the real SDCACHE parser. The
// model is "cardModel"; "cardSetup" puts the card back as it was and drives
// the loading state as the link manager does.
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <memory>

#include "app/AppContext.h"
#include "plotter/SdFilesModel.h"
#include "plottersim/SimCard.h"

using rv::plotter::sdFilesModel;

class CardBrowserSetup : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void reload()
    {
        rv::plottersim::SimCard card;
        card.addFile("zeta/deep/inner.gcode");
        card.addFile("b.gcode");
        card.addFolder("Alpha");
        card.addFile("<b>bold.gcode");
        card.addFile("a.gcode");
        card.addFile("\u2713c.gcode");
        card.addFile(".hidden.gcode");
        m_model->clear();
        m_model->setSortMode(sdFilesModel::SortMode::AsListed);
        m_model->beginLoading(1);
        m_model->setFiles(sdFilesModel::parseSdCacheListing(card.sdCacheReply()));
        m_model->finishLoading(1, true, false);
    }

    // The link manager's side of the loading state.
    Q_INVOKABLE void clear() { m_model->clear(); }
    Q_INVOKABLE void beginLoading(int token) { m_model->beginLoading(quint64(token)); }
    Q_INVOKABLE void finishLoading(int token, bool ok, bool deferred)
    {
        m_model->finishLoading(quint64(token), ok, deferred);
    }

public slots:
    void applicationAvailable()
    {
        rv::app::AppContext::registerQmlTypes();
        m_model = std::make_unique<sdFilesModel>();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty("cardModel", m_model.get());
        engine->rootContext()->setContextProperty("cardSetup", this);
    }

    void cleanupTestCase() { m_model.reset(); }

private:
    std::unique_ptr<sdFilesModel> m_model;
};

QUICK_TEST_MAIN_WITH_SETUP(card_browser, CardBrowserSetup)

#include "CardBrowserTestMain.moc"
