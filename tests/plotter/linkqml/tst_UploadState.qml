import QtQuick
import QtTest
import RivvelVantor

TestCase {
    name: "UploadState"

    function test_enumeratorsOfTheLinkManager() {
        compare(JNetworkManager.Verifying, 7)
        compare(JNetworkManager.Idle, 0)
        compare(JNetworkManager.WifiProbeAvailable, 2)
        compare(JNetworkManager.Reconnecting, 3)
        compare(JNetworkManager.UploadRetry, 1)
    }

    function test_cannotBeCreated() {
        let message = ""
        try {
            Qt.createQmlObject("import RivvelVantor; JNetworkManager {}", this, "created")
        } catch (error) {
            message = error.qmlErrors.length > 0 ? error.qmlErrors[0].message : String(error)
        }
        compare(message, "The plotter link is provided by the application (App.networkManager)")
    }
}
