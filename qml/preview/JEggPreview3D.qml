import QtQuick
import QtQuick3D

// The egg machine's drawing wrapped onto a slowly turning sphere or egg.
// Horizontal drags spin the model about its poles, vertical drags tilt it.
Item {
    id: egg

    // The item whose picture is wrapped onto the model.
    property Item textureSource: null
    // "sphere" or "egg".
    property string shape: "sphere"
    // The canvas height in degrees of latitude, centred on the equator.
    property real canvasHeightDeg: 180
    property color backgroundColor: "#2b2b2b"

    property real tiltDeg: 20
    property real spinDeg: 180
    readonly property bool dragging: dragArea.pressed

    readonly property int textureWidth: 4096
    readonly property int textureHeight: {
        if (!textureSource || !(textureSource.width > 0) || !(textureSource.height > 0))
            return textureWidth;
        return Math.max(1, Math.round(textureWidth * textureSource.height / textureSource.width));
    }
    readonly property vector3d modelScale: shape === "egg" ? Qt.vector3d(1.3, 1.8, 1.3) : Qt.vector3d(1.5, 1.5, 1.5)

    function wrapDegrees(angle) {
        return ((angle % 360) + 360) % 360;
    }

    // The source is captured here rather than by the texture itself, which
    // would take over the source's pointer handling. Kept in the scene (and
    // out of sight behind the 3D view) so it renders every frame.
    ShaderEffectSource {
        id: capture

        width: 1
        height: 1
        sourceItem: egg.textureSource
        live: true
        hideSource: false
        textureSize: Qt.size(egg.textureWidth, egg.textureHeight)
    }

    View3D {
        id: view

        anchors.fill: parent

        environment: SceneEnvironment {
            backgroundMode: SceneEnvironment.Color
            clearColor: egg.backgroundColor
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.High
        }

        PerspectiveCamera {
            z: 250
            fieldOfView: 45
        }

        DirectionalLight {
            eulerRotation: Qt.vector3d(-30, 30, 0)
            brightness: 1.0
            ambientColor: Qt.rgba(0.3, 0.3, 0.3, 1.0)
        }

        DirectionalLight {
            eulerRotation: Qt.vector3d(10, -60, 0)
            brightness: 0.4
        }

        Node {
            eulerRotation.x: egg.tiltDeg

            Node {
                eulerRotation.y: egg.spinDeg

                Model {
                    objectName: "model"
                    source: "#Sphere"
                    scale: egg.modelScale
                    materials: DefaultMaterial {
                        // Plain light grey until there is a drawing to show.
                        diffuseColor: egg.textureSource ? "white" : "#d8d8d8"
                        diffuseMap: egg.textureSource ? drawing : null
                    }
                }
            }
        }

        Texture {
            id: drawing

            sourceItem: capture
            // The sphere's texture spans the 180 degrees from pole to pole;
            // the canvas covers only its own height about the equator.
            scaleV: 180 / Math.max(egg.canvasHeightDeg, 1)
            positionV: -(180 - egg.canvasHeightDeg) / (2 * Math.max(egg.canvasHeightDeg, 1))
            tilingModeVertical: Texture.ClampToEdge
        }
    }

    MouseArea {
        id: dragArea

        property point last

        anchors.fill: parent
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor

        onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            egg.spinDeg = egg.wrapDegrees(egg.spinDeg + 0.5 * (mouse.x - last.x));
            egg.tiltDeg = Math.max(-80, Math.min(80, egg.tiltDeg + 0.5 * (mouse.y - last.y)));
            last = Qt.point(mouse.x, mouse.y);
        }
    }

    // About one turn a minute.
    Timer {
        interval: 16
        repeat: true
        running: egg.visible && !egg.dragging
        onTriggered: egg.spinDeg = egg.wrapDegrees(egg.spinDeg + 0.1)
    }
}
