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

;  ----------------------------
;       FILE STATISTICS
;  ----------------------------

; Total pen-down distance: 0.08 m
; Pen-up travel distance: 0.26 m
; Total estimated time: 7.085 Seconds
; Number of tools used: 2
; Number of operations: 2

;  ----------------------------
;  RIVVEL VANTOR SETTINGS
;  ----------------------------

; Machine type: Rivvel Canvero 2436

; Document Setup:
;   Artwork scale: 100 %
;   Artwork offsets: X 0 mm, Y 0 mm
;   Artwork rotation: 0 degrees
;   Margins: Left 0 mm, Right 0 mm, Top 0 mm, Bottom 0 mm
;   Media Size: 914.4 mm x 609.6 mm
;   Toolset: Program tools

; Path Processing Options:
;   Hidden line removal: false
;   Connect nearby ends: true
;   Randomize closed paths: false
;   Reordering: Off
;   Path orientation: Preserve

; G-Code Generation Options:
;   Minimize toolchanges: true
;   Use curves: true
;   Split by toolset: false
;   Split long moves: true
;   Disable rapids (all): false
;   Disable rapids (Z): false
;   Precision: 0.05 mm

;  ----------------------------
;         TOOL SETTINGS
;  ----------------------------

; Tool 1: Fine Pen
;   Color:          #FF0000 (Hex value #FF0000)
;   Distance:       0.0 m
;   Estimated time: 1.594 Seconds
;   XY Feedrate:    3000.0 mm/min
;   Acceleration:   1000.0 mm/s^2
;   Pen Up:         5.0 mm
;   Setup Block:    3.5 mm
;   Draw depth:     2.0 mm
;   Z Offset:       10.0 mm
;   Z Feedrate:     3000.0 mm/min
;   Z Acceleration: 1000.0 mm/s^2
;   Refill mode:    No Refills
;   Lead in/out:    Disabled
;   Lead angle:     90.0 deg
;   Soft touchdown: off
;   Soft lift:      off
;   Behavior:
;     Do not hold position during tool changes.
;     Prime/Wash action: Disabled.
;     Refill actions disabled.

; Tool 2: Round Brush
;   Color:          #0000FF (Hex value #0000FF)
;   Distance:       0.1 m
;   Estimated time: 5.491 Seconds
;   XY Feedrate:    2000.0 mm/min
;   Acceleration:   800.0 mm/s^2
;   Pen Up:         5.0 mm
;   Setup Block:    3.5 mm
;   Draw depth:     0.0 mm
;   Z Offset:       10.0 mm
;   Z Feedrate:     1500.0 mm/min
;   Z Acceleration: 600.0 mm/s^2
;   Refill mode:    By stroke count: 3
;   Lead in/out:    Disabled
;   Lead angle:     90.0 deg
;   Soft touchdown: off
;   Soft lift:      off
;   Behavior:
;     Prime/Wash action: Disabled.
;     Pre-Refill action: Disabled.
;     Refill action: Every 3 strokes, dip 1 time in location 1,
;           at Paint depth.
;     Post-Refill action: Disabled.

;  ----------------------------
;           END FILE
;  ----------------------------
