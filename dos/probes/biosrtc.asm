; SPDX-License-Identifier: MIT
; Reads the RTC through the BIOS, INT 1Ah 02h (time) and 04h (date), with the
; carry set before each call: what each returns, whether it clears the carry
; and keeps the registers it does not return in, whether the values are BCD,
; and whether 04h's date is the one at the ports.
%include "probe.inc"

Main:
        line    'probe'
        print   'biosrtc'
        call    NewLine

        mov     ah, BIOS_READ_TIME
        mov     cx, 0FFFFh
        mov     dx, 0FFFFh
        service BIOS_TIME
        line    '02h'
        call    PrintConventions
        call    NewLine
        line    'bios-time'
        call    PrintBcdTime
        call    NewLine
        line    'bios-dst'
        mov     al, dl
        call    PrintHex
        call    NewLine
        call    CheckBcdTime
        sbb     byte [bad], 0

        mov     ah, BIOS_READ_DATE
        mov     cx, 0FFFFh
        mov     dx, 0FFFFh
        service BIOS_TIME
        line    '04h'
        call    PrintConventions
        call    NewLine
        line    'bios-date'
        call    PrintBcdDate
        call    NewLine
        mov     [date], cx
        mov     [date + 2], dx
        call    CheckBcdDate
        sbb     byte [bad], 0

        line    'bcd'
        cmp     byte [bad], 0
        call    PrintYesNo
        call    NewLine
        ; The same date at the ports, read right after (a repairing BIOS has
        ; written its century back by now).
        call    ReadPortsDate
        line    '04h-is-ports'
        cmp     cx, [date]
        jne     .compared
        cmp     dx, [date + 2]
.compared:
        call    PrintYesNo
        call    NewLine
        mov     al, 0
        jmp     Exit

date:   dw      0, 0
bad:    db      0
