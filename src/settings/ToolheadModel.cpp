/*
 * Works out its rows from the saved machine version whenever it is asked, so rowCount() and data()
 * share no stored state.
 */
#include "settings/ToolheadModel.h"

#include "settings/PlotterConfig.h"
#include "settings/PlotterVersion.h"

namespace rv::settings {

toolheadModel::toolheadModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

int toolheadModel::rowCount(const QModelIndex &) const
{
    return machineFacts(savedPlotterVersion()).offersToolheads ? 2 : 0;
}

QVariant toolheadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0 || role != Qt::DisplayRole || index.row() >= rowCount())
        return {};
    // Toolhead numbers start at 1: row 0 asks for the name of toolhead 1.
    return toolheadDisplayName(index.row() + 1);
}

QHash<int, QByteArray> toolheadModel::roleNames() const
{
    return {{Qt::DisplayRole, QByteArrayLiteral("display")}};
}

}  // namespace rv::settings
