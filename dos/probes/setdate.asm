; SPDX-License-Identifier: MIT
; Sets the date through DOS (INT 21h 2Bh) to 2000-02-29, a leap day, and
; reads it back through DOS, at the RTC's ports and through the BIOS
; (INT 1Ah 04h and 02h): whether DOS passed it on to the RTC.
%include "probe.inc"

Main:
        line    'probe'
        print   'setdate'
        call    NewLine

        mov     cx, 2000
        mov     dh, 2
        mov     dl, 29
        line    '2Bh'
        call    PrintDosDate
        call    PrintSpace
        mov     ah, DOS_SET_DATE
        int     DOS
        call    PrintHex
        call    NewLine

        call    PrintDosClock
        call    PrintPortsClock
        call    PrintBiosClock
        mov     al, 0
        jmp     Exit
