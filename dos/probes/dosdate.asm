; SPDX-License-Identifier: MIT
; Reads DOS's version, date and time (INT 21h 30h, 2Ah, 2Ch): what each
; returns and whether it keeps the registers it does not return in; and
; whether DOS's date is the BIOS's (INT 1Ah 04h).
%include "probe.inc"

Main:
        line    'probe'
        print   'dosdate'
        call    NewLine

        mov     ax, DOS_VERSION << 8
        int     DOS
        line    'dos-version'
        push    ax
        xor     ah, ah
        call    PrintDecimal
        print   '.'
        pop     ax
        mov     al, ah
        call    PrintTwoDigits
        call    NewLine

        mov     ah, DOS_GET_DATE
        service DOS
        line    '2Ah'
        call    PrintKept
        call    NewLine
        line    'dos-date'
        call    PrintDosDate
        call    NewLine
        line    'dos-weekday'
        call    PrintDigit
        call    NewLine
        mov     [year], cx
        mov     [monthDay], dx

        mov     ah, DOS_GET_TIME
        service DOS
        line    '2Ch'
        call    PrintKept
        call    NewLine
        line    'dos-time'
        call    PrintDosTime
        call    NewLine

        ; The BIOS's date in the same numbers.
        mov     ah, BIOS_READ_DATE
        int     BIOS_TIME
        mov     al, ch
        call    BcdToBinary
        mov     bl, 100
        mul     bl
        mov     bx, ax
        mov     al, cl
        call    BcdToBinary
        xor     ah, ah
        add     bx, ax
        mov     al, dh
        call    BcdToBinary
        mov     ah, al
        mov     al, dl
        call    BcdToBinary
        line    'dos-is-bios'
        cmp     bx, [year]
        jne     .compared
        cmp     ax, [monthDay]
.compared:
        call    PrintYesNo
        call    NewLine
        mov     al, 0
        jmp     Exit

year:     dw    0
monthDay: dw    0
