/*
 * Compares what Qt's meta-object system knows about JNetworkManager with the expected tables
 * kQmlProperties, kQmlSignals, kQmlSlots and kQmlInvokables. The first two tests go through the
 * class's static meta-object and need no instance. The others build a fresh manager and reach it
 * as QML or a string-based connection would: by property name, by interface name and by signature.
 * A mismatch here means that code bound by name can stop working while the C++ still compiles.
 */
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "JNetworkManagerQmlTable.h"
#include "app/AppContext.h"
#include "plotter/JNetworkManager.h"
#include "settings/PlotterVersion.h"

using rv::plotter::IUsbAvailabilitySource;
using rv::plotter::IWifiConfigSource;
using rv::plotter::JNetworkManager;

namespace {

// Starts at methodOffset(), so methods inherited from QObject are left out. The result keeps the
// meta-object's index order, which is what lets the callers compare it with a table position by
// position.
QList<QMetaMethod> ownMethods(QMetaMethod::MethodType type)
{
    const QMetaObject &meta = JNetworkManager::staticMetaObject;
    QList<QMetaMethod> methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == type)
            methods.append(meta.method(i));
    }
    return methods;
}

// QML sees exactly these members, in this order: a member moved, renamed or
// retyped breaks the user interface's bindings and handlers.
TEST(JNetworkManagerQmlInterface, PropertiesInDeclarationOrder)
{
    const QMetaObject &meta = JNetworkManager::staticMetaObject;
    // The sizes must agree before the loop runs: with one property missing, every later row would
    // be compared with the wrong neighbour or with an invalid QMetaProperty.
    ASSERT_EQ(meta.propertyCount() - meta.propertyOffset(), int(std::size(kQmlProperties)));
    for (int i = 0; i < int(std::size(kQmlProperties)); ++i) {
        const QmlPropertyRow &row = kQmlProperties[i];
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(property.name(), row.name);
        EXPECT_STREQ(property.typeName(), row.type);
        EXPECT_EQ(property.isWritable(), row.writable);
        EXPECT_EQ(property.isConstant(), row.constant);
        // A property without a notify signal is compared as an empty string, so its table row
        // needs "" in notify. A null pointer there could not be turned into a std::string.
        EXPECT_EQ(property.hasNotifySignal() ? property.notifySignal().name().toStdString() : std::string(),
            std::string(row.notify));
    }
}

TEST(JNetworkManagerQmlInterface, SignalsSlotsAndInvokablesInDeclarationOrder)
{
    const QList<QMetaMethod> signalList = ownMethods(QMetaMethod::Signal);
    ASSERT_EQ(signalList.size(), qsizetype(std::size(kQmlSignals)));
    for (qsizetype i = 0; i < signalList.size(); ++i)
        EXPECT_EQ(signalList.at(i).methodSignature(), QByteArray(kQmlSignals[i])) << "signal " << i;

    const QList<QMetaMethod> slotList = ownMethods(QMetaMethod::Slot);
    ASSERT_EQ(slotList.size(), qsizetype(std::size(kQmlSlots)));
    // Runs parallel to kQmlSlots: the first two slots are protected, the last two private. The
    // loop indexes it by slot position, so a slot added to the table needs its access added here
    // at the same place.
    const QMetaMethod::Access slotAccess[]
        = {QMetaMethod::Protected, QMetaMethod::Protected, QMetaMethod::Private, QMetaMethod::Private};
    for (qsizetype i = 0; i < slotList.size(); ++i) {
        EXPECT_EQ(slotList.at(i).methodSignature(), QByteArray(kQmlSlots[i]));
        EXPECT_EQ(slotList.at(i).access(), slotAccess[i]) << kQmlSlots[i];
    }

    const QList<QMetaMethod> invokables = ownMethods(QMetaMethod::Method);
    ASSERT_EQ(invokables.size(), qsizetype(std::size(kQmlInvokables)));
    for (qsizetype i = 0; i < invokables.size(); ++i) {
        const QmlInvokableRow &row = kQmlInvokables[i];
        SCOPED_TRACE(row.signature);
        EXPECT_EQ(invokables.at(i).methodSignature(), QByteArray(row.signature));
        // The return type is not part of methodSignature(), so a changed return type shows up only
        // in this separate comparison.
        EXPECT_STREQ(invokables.at(i).typeName(), row.returnType);
        EXPECT_EQ(invokables.at(i).access(), QMetaMethod::Public);
    }
}

TEST(JNetworkManagerQmlInterface, CastsAnswerTheInterfaceNames)
{
    JNetworkManager manager;
    // qt_metacast returns a void pointer that the caller reinterprets as the interface. With
    // several base classes an interface part may lie at another address than the object, so the
    // comparison is with the static_cast result and not with &manager.
    EXPECT_EQ(manager.qt_metacast("IWifiConfigSource"), static_cast<IWifiConfigSource *>(&manager));
    EXPECT_EQ(manager.qt_metacast("IUsbAvailabilitySource"), static_cast<IUsbAvailabilitySource *>(&manager));
    EXPECT_EQ(manager.qt_metacast("rv::plotter::JNetworkManager"), static_cast<void *>(&manager));
    EXPECT_EQ(manager.qt_metacast("QObject"), static_cast<void *>(static_cast<QObject *>(&manager)));
    // A name the class does not answer to has to give null, not a pointer to some unrelated base.
    EXPECT_EQ(manager.qt_metacast("SdCardLink"), nullptr);
}

TEST(JNetworkManagerQmlInterface, ValuesBeforeAnythingHappened)
{
    JNetworkManager manager;
    const auto read = [&](const char *name) { return manager.property(name); };
    // Both progress values start at -1 and not at 0, so code that reads them must cope with a
    // number below the 0 to 100 range.
    EXPECT_EQ(read("uploadPercent").toFloat(), -1.0f);
    EXPECT_EQ(read("drawProgress").toFloat(), -1.0f);
    EXPECT_EQ(read("uploadState").value<JNetworkManager::UploadState>(), JNetworkManager::UploadState::Idle);
    EXPECT_EQ(read("uploadStateMessage").toString(), "Ready to upload");
    EXPECT_EQ(read("machineStat").toString(), "Unknown");
    EXPECT_FALSE(read("connectionErrorNeedsAttention").toBool());
    EXPECT_EQ(read("uploadSessionId").toULongLong(), 0u);
    EXPECT_EQ(read("wifiProbeStateInt").toInt(), int(JNetworkManager::WifiProbeIdle));
    EXPECT_EQ(read("wifiConnState").value<JNetworkManager::WifiConnState>(),
        JNetworkManager::WifiConnState::Disconnected);
    // Before any release information has arrived, the latest known version equals the minimum one
    // for provisioning, so the property already holds a version that can be compared.
    EXPECT_EQ(
        read("latestKnownFirmwareVersion").toString(), rv::settings::minimumProvisioningFirmwareVersion());
    EXPECT_EQ(read("minFirmwareVersionForProvisioning").toString(),
        rv::settings::minimumProvisioningFirmwareVersion());
    EXPECT_EQ(read("latestKnownFirmwareChannel").toString(), rv::settings::prereleaseChannelName());
    EXPECT_NE(read("filemodel").value<QObject *>(), nullptr);
    EXPECT_NE(read("toolheadmodel").value<QObject *>(), nullptr);
    EXPECT_FALSE(manager.uploadSessionIsWifi());
    EXPECT_FALSE(manager.canUploadFile());
    // A fresh manager has no transport ready, whichever of the two numbers is asked for.
    EXPECT_FALSE(manager.isTransportReadyForUpload(1));
    EXPECT_FALSE(manager.isTransportReadyForUpload(0));
}

TEST(JNetworkManagerQmlInterface, SettersAnnounceAsQmlExpects)
{
    JNetworkManager manager;
    QSignalSpy percent(&manager, &JNetworkManager::uploadPercentChanged);
    QSignalSpy progress(&manager, &JNetworkManager::drawProgressChanged);
    // Progress is announced on every write, even of the same value.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(manager.setProperty("uploadPercent", 42.0f));
        ASSERT_TRUE(manager.setProperty("drawProgress", 7.5f));
    }
    // Two writes of 42 give two signals. A guard against equal values in the setter would make
    // this 1.
    EXPECT_EQ(percent.count(), 2);
    EXPECT_EQ(progress.count(), 2);
    EXPECT_EQ(percent.at(1).at(0).toFloat(), 42.0f);
    EXPECT_EQ(manager.drawProgress(), 7.5f);

    QSignalSpy choice(&manager, &JNetworkManager::defaultConfigChoiceChanged);
    QSignalSpy name(&manager, &JNetworkManager::defaultConfigNameChanged);
    QSignalSpy candidates(&manager, &JNetworkManager::defaultConfigCandidatesChanged);
    manager.setProperty("defaultConfigChoice", 1);
    manager.setProperty("defaultConfigChoice", 1);
    // Unlike progress, the choice is announced only when it changes: of the two writes of 1 the
    // second is silent. The one change also announces the name and the candidates, because both
    // depend on the choice.
    EXPECT_EQ(choice.count(), 1);
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(candidates.count(), 1);
    EXPECT_EQ(manager.getDefaultConfigName(), manager.defaultConfigName());

    // The toolhead index saves the id and asks for the configurations again,
    // nothing else.
    const int toolhead = rv::settings::savedToolhead();
    QSignalSpy toolheadIndex(&manager, &JNetworkManager::toolheadVersionIntChanged);
    ASSERT_TRUE(manager.setProperty("toolheadVersionInt", 1));
    // The property is an index from 0 while the saved toolhead id starts at 1, so writing index 1
    // saves id 2 and reads back as 1.
    EXPECT_EQ(rv::settings::savedToolhead(), 2);
    EXPECT_EQ(manager.property("toolheadVersionInt").toInt(), 1);
    // The spies have been counting since the choice was written: one signal from then and one from
    // the toolhead make 2. The choice stays at 1, and the index's own change signal is not sent.
    EXPECT_EQ(name.count(), 2);
    EXPECT_EQ(candidates.count(), 2);
    EXPECT_EQ(choice.count(), 1);
    EXPECT_EQ(toolheadIndex.count(), 0);
    // The toolhead is kept in the settings, outside the manager, so the earlier value is put back
    // for whatever runs next.
    rv::settings::saveToolhead(toolhead);

    QSignalSpy autoUpload(&manager, &JNetworkManager::autoUploadRequestedChanged);
    manager.setProperty("autoUploadRequested", true);
    manager.setProperty("autoUploadRequested", true);
    EXPECT_EQ(autoUpload.count(), 1);
}

TEST(JNetworkManagerQmlInterface, SignalArgumentTypesAreKnownByName)
{
    // QMetaType::fromName finds a type only under a name that has been registered, so the
    // registration has to come before the lookups.
    rv::app::AppContext::registerQmlTypes();
    for (const char *name :
        {"JNetworkManager::Transport", "JNetworkManager::UploadState", "JNetworkManager::WifiProbeState",
            "JNetworkManager::WifiConnState", "JNetworkManager::RestartKind"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QMetaType::fromName(name).isValid());
    }
    // A connection by signature, as the job queue makes them.
    JNetworkManager manager;
    // SIGNAL and SLOT are matched as text, so the parameter types must be spelled as the class
    // declares them, here without the rv::plotter namespace. The connection goes through the
    // meta-object, which is why it can reach a slot that is not public.
    EXPECT_TRUE(
        QObject::connect(&manager, SIGNAL(freshStatusReportReceived(QString, JNetworkManager::Transport)),
            &manager, SLOT(onFreshStatusReportForVerifier(QString, JNetworkManager::Transport))));
}

}  // namespace
