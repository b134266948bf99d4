import QtQuick
import QtTest

TestCase {
    id: testCase
    name: "ThemeInResources"

    function test_panelInAnotherFolderSeesTheTheme() {
        const component = Qt.createComponent("qrc:/panels/ThemeProbe.qml")
        compare(component.status, Component.Ready, component.errorString())
        const probe = createTemporaryObject(component, testCase)
        verify(probe)
        compare(String(probe.panelTone), "#f08a24")
        compare(String(probe.componentTone), "#1e2226", "a control inside the folder reads the theme too")
    }
}
