; BEGINNING REFILL
; -- Default refill behavior --
; -- Paused at refill distance. Click to resume --
G53 G0 Z10
G53 G0 X200
M0
G54
; END REFILL
