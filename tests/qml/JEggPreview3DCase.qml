import QtQuick
import QtTest
import RivvelVantorUi

// Quick 3D draws nothing offscreen: this runs under Xvfb with OpenGL.
TestCase {
    id: testCase

    name: "JEggPreview3D"
    when: windowShown
    visible: true
    width: 320
    height: 320

    // A drawing in strong colours, so the model's pixels stand apart from the background.
    Rectangle {
        id: paper

        width: 720
        height: 360
        color: "#ffffff"

        Rectangle {
            width: parent.width
            height: parent.height / 2
            color: "#ff0000"
        }
    }

    Component {
        id: eggComponent

        JEggPreview3D {
            anchors.fill: parent
            textureSource: paper
            canvasHeightDeg: 120
        }
    }

    function isBackground(image, x, y) {
        return Qt.colorEqual(image.pixel(x, y), "#2b2b2b");
    }

    // Waits until the view's centre shows the model: on a loaded machine the
    // software renderer's first compile of the 3D shaders takes seconds.
    function renderedView(properties) {
        const view = createTemporaryObject(eggComponent, testCase, properties);
        tryVerify(() => !isBackground(grabImage(view), view.width / 2, view.height / 2), 20000,
                  "the model is drawn");
        return view;
    }

    function test_rendersTheModel() {
        const view = renderedView({});
        compare(view.textureWidth, 4096);
        compare(view.textureHeight, 2048);
        // The drawing is wrapped on: its red upper half above the equator, white below.
        tryVerify(() => {
            const image = grabImage(view);
            const upper = image.pixel(view.width / 2, view.height * 0.3);
            const lower = image.pixel(view.width / 2, view.height * 0.75);
            return upper.r > 0.6 && upper.g < 0.3 && lower.g > 0.6;
        }, 15000, "the texture shows");
        verify(isBackground(grabImage(view), 2, 2), "the corner shows the background");
    }

    // Before there is a drawing the model shows plain grey.
    function test_withoutASource() {
        const view = renderedView({"textureSource": null});
        compare(view.textureHeight, 4096);
        const centre = grabImage(view).pixel(view.width / 2, view.height / 2);
        verify(Math.abs(centre.r - centre.g) < 0.05 && Math.abs(centre.g - centre.b) < 0.05, String(centre));
    }

    // The egg is taller than the sphere: a point above the sphere's top lies on the egg.
    function test_shapeSwitch() {
        const view = renderedView({"tiltDeg": 0});
        const x = view.width / 2, y = view.height / 2 - 0.4 * view.height;
        verify(isBackground(grabImage(view), x, y), "above the sphere");
        view.shape = "egg";
        compare(view.modelScale, Qt.vector3d(1.3, 1.8, 1.3));
        tryVerify(() => !isBackground(grabImage(view), x, y), 15000, "the egg reaches it");
    }

    function test_spinAdvancesUnlessDragged() {
        const view = renderedView({});
        const start = view.spinDeg;
        tryVerify(() => view.spinDeg !== start, 5000);
        // Another window taking the focus ends a drag, as it should; on a
        // display shared with other tests that can happen during the hold,
        // so only a hold that stayed a drag throughout counts.
        let held = view.spinDeg;
        let stayedDragged = false;
        for (let attempt = 0; attempt < 10 && !stayedDragged; ++attempt) {
            mousePress(view, 100, 100);
            verify(view.dragging);
            held = view.spinDeg;
            wait(200);
            stayedDragged = view.dragging;
            if (stayedDragged)
                compare(view.spinDeg, held);
            mouseRelease(view, 100, 100);
        }
        verify(stayedDragged);
        tryVerify(() => view.spinDeg !== held, 5000);
    }

    function test_dragSpinsAndTilts() {
        const view = renderedView({"tiltDeg": 20});
        mousePress(view, 100, 100);
        const spin = view.spinDeg;
        mouseMove(view, 140, 110);
        // 40 px right and 10 down: 20 degrees of spin, 5 of tilt.
        fuzzyCompare(view.spinDeg, (spin + 20) % 360, 1e-9);
        compare(view.tiltDeg, 25);
        mouseMove(view, 140 + 2 * (360 - view.spinDeg) + 10, 110);
        fuzzyCompare(view.spinDeg, 5, 1e-9);
        mouseMove(view, 140, 310);
        compare(view.tiltDeg, 80);
        mouseMove(view, 140, 0);
        compare(view.tiltDeg, -75);
        mouseMove(view, 140, -300);
        compare(view.tiltDeg, -80);
        mouseRelease(view, 140, -300);
    }
}
