#pragma once

#include "LinkProbe.h"
#include "UploadFixture.h"
#include "plottersim/MachineController.h"

// The link manager over a pty to a controller that runs card files, holds,
// homes, resets and deletes, beside the card it runs them from. Windows
// that the plotter's answers don't depend on are shortened.
class PlotControlFixture : public UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        if (HasFatalFailure())
            return;
        rv::plotter::JNetworkManager::Tuning tuning = LinkProbe::tuning(manager);
        tuning.pauseResumeWatchMs = 300;
        tuning.cancelUsbWatchMs = 3000;
        tuning.homeWatchMs = 1500;
        tuning.watchPollMs = 300;
        LinkProbe::setTuning(manager, tuning);
    }

    // Puts a file on the card as an upload would leave it.
    void cardFile(const QString &path)
    {
        controller.card().storeFile(path, "G0 X1\n");
        controller.cardChanged();
    }

    QList<int> errorCodes(const QSignalSpy &spy) const
    {
        QList<int> codes;
        for (const QList<QVariant> &args : spy)
            codes.append(args.at(0).toInt());
        return codes;
    }

    rv::plottersim::MachineController machine {sim, controller};
};
