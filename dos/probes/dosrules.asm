; SPDX-License-Identifier: MIT
; DOS's checks on the dates and times it is given (INT 21h 2Bh, 2Dh): for
; each one of a table, the answer in AL (00h taken, FFh refused) and, for a
; date, the date DOS holds afterwards (set to 1999-12-31 before each), with
; its day of the week; then
; whether a time set is the time read back.
%include "probe.inc"

Main:
        line    'probe'
        print   'dosrules'
        call    NewLine

        mov     si, dateTable
.date:  cmp     word [si], 0
        je      .setTimes
        mov     cx, 1999                ; each from the same date, which every DOS takes
        mov     dh, 12
        mov     dl, 31
        mov     ah, DOS_SET_DATE
        int     DOS
        mov     cx, [si]
        mov     dx, [si + 2]
        print   '2Bh-'
        call    PrintDosDate
        call    PrintSpace
        mov     ah, DOS_SET_DATE
        int     DOS
        call    PrintHex
        call    PrintSpace
        mov     ah, DOS_GET_DATE
        int     DOS
        call    PrintDosDate
        call    PrintSpace
        call    PrintDigit
        call    NewLine
        add     si, 4
        jmp     .date

.setTimes: mov     si, timeTable
.time:  cmp     word [si], 0FFFFh
        je      .readBack
        mov     cx, [si]
        mov     dx, [si + 2]
        print   '2Dh-'
        call    PrintDosTime
        call    PrintSpace
        mov     ah, DOS_SET_TIME
        int     DOS
        call    PrintHex
        call    NewLine
        add     si, 4
        jmp     .time

.readBack:
        mov     cx, 1222h               ; 18:34:56.00
        mov     dx, 3800h
        mov     ah, DOS_SET_TIME
        int     DOS
        mov     ah, DOS_GET_TIME
        int     DOS
        line    '2Dh-read-back'
        cmp     cx, 1222h
        jne     .compared
        cmp     dh, 38h
.compared:
        call    PrintYesNo
        call    NewLine
        mov     al, 0
        jmp     Exit

; Year, then month in the high byte and day in the low one (DX of 2Bh).
%macro dosDate 3
        dw      %1
        db      %3, %2
%endmacro
dateTable:
        dosDate 1999, 12, 31
        dosDate 1979, 12, 31
        dosDate 1980, 1, 1
        dosDate 2000, 2, 29
        dosDate 2001, 2, 29
        dosDate 2004, 2, 29
        dosDate 1999, 4, 31
        dosDate 1999, 0, 10
        dosDate 1999, 13, 1
        dosDate 1999, 12, 0
        dosDate 1999, 12, 32
        dosDate 2099, 12, 31
        dosDate 2100, 1, 1
        dosDate 2100, 2, 29
        dw      0

; Hour, minute (CX of 2Dh), second, hundredths (DX).
%macro dosTime 4
        db      %2, %1, %4, %3
%endmacro
timeTable:
        dosTime 23, 59, 59, 99
        dosTime 24, 0, 0, 0
        dosTime 23, 60, 0, 0
        dosTime 23, 59, 60, 0
        dosTime 23, 59, 59, 100
        dosTime 12, 0, 0, 0
        dw      0FFFFh
