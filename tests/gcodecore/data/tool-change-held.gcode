
;  Tool 2: Black

(## Install Black)
(Park Height: 25)
(AccelX: 2000)
(AccelY: 1500)
(AccelZ: 800)
G53 G1 Z10 F300
G53 G0 X5
(## Remove this pen)
M0
(CLEAR)
(## Install Black)
G53 G1 Z20 F300
M0
(CLEAR)
G53 G1 Z10 F300
; END TOOL CHANGE
