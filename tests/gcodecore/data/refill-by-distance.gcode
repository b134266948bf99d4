G1 Z2 F500
G1 X100 Y0 F3000
G0 Z5.5
; BEGINNING REFILL
; -- Default refill behavior --
; -- Paused at refill distance. Click to resume --
G53 G0 X5
M0
G54
; END REFILL
G0 X100 Y0
G1 Z2 F500
G1 X200 Y0 F3000
G0 Z5.5
; BEGINNING REFILL
; -- Default refill behavior --
; -- Paused at refill distance. Click to resume --
G53 G0 X5
M0
G54
; END REFILL
G0 X200 Y0
G1 Z2 F500
G1 X250 Y0 F3000
