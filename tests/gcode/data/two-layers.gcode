; --- Rivvel Vantor v 1.2.3 ---
; G-Code file name: two-layers.gcode
; Date: Tuesday 2023-11-14, 22:13:20
; Target Machine: Rivvel Canvero 2436
; Media Size: 914.4 mm x 609.6 mm
; Work Offset: G54

(FW: 2.11.5 available)
G10 L2 P1 X0 Y0 Z0
G10 L2 P6 X4 Y30 Z0
G90
G21
G54
G0 Z15

;  Tool 1: Fine Pen

(## Install Fine Pen)
(Park Height: 15)
(AccelX: 1000)
(AccelY: 1000)
(AccelZ: 1000)
G53 G0 X0 Y0
G53 G0 Z13.5
M0
(CLEAR)
G53 G0 Z15
; END TOOL CHANGE

;  Begin Operation 1
;    (Tool: Fine Pen)

G0 X2 Y26
G1 Z8 F3000
G1 X12 Y26 F3000
G0 Z15
G0 X12 Y22
G1 Z8 F3000
G1 X2 Y22 F3000
G0 Z15

;  Tool 2: Round Brush

(## Install Round Brush)
(Park Height: 15)
(AccelX: 800)
(AccelY: 800)
(AccelZ: 600)
G53 G0 X0 Y0
G53 G0 Z13.5
M0
(CLEAR)
G53 G0 Z15
; END TOOL CHANGE

;  Begin Operation 2
;    (Tool: Round Brush)

; BEGINNING REFILL
G59
; -- Palette modified refill --
G0 Z15
G0 X9.5 Y14
G1 Z8 F1500
G91
G1 X2
G1 X-2
G90
G0 Z15
G54
; END REFILL
G0 X26 Y22
G1 Z10 F1500
G2 X22 Y18 R4 F2000
G2 X18 Y22 R4
G2 X22 Y26 R4
G2 X26 Y22 R4
G0 Z15
G0 X2 Y2
G1 Z10 F1500
G2 X10 Y10 R8 F2000
G0 Z15
G0 X16 Y14
G1 Z10 F1500
G1 X26 Y14 F2000
G0 Z15
; BEGINNING REFILL
G59
; -- Palette modified refill --
G0 Z15
G0 X9.5 Y14
G1 Z8 F1500
G91
G1 X2
G1 X-2
G90
G0 Z15
G54
; END REFILL
G0 X26 Y4
G1 Z10 F1500
G1 X16 Y4 F2000
G0 Z15
G53 G0 X0 Y0
M5
M2
