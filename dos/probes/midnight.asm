; SPDX-License-Identifier: MIT
; Waits for midnight as the era's tests did: sets 1999-12-31 23:59:50 as the
; program's rollover test does (the RTC through the BIOS, INT 1Ah 05h and
; 03h, then DOS, INT 21h 2Bh and 2Dh), polls the BIOS tick count (40:6Ch)
; and the midnight byte (40:70h) at every timer tick until the day ends, two
; seconds more, then reads what DOS, the BIOS and the RTC's ports say, in
; the order the program's window has read them by then (a BIOS that repairs
; the century on reading has repaired it at the ports too).
%include "probe.inc"

TICKS_IN_TEN_SECONDS equ 182            ; 1800B0h ticks a day
TICKS_IN_TWO_SECONDS equ 37
MOST_TICKS_TO_SET    equ 400            ; a count DOS did not set
MOST_TICKS_TO_WAIT   equ TICKS_IN_TEN_SECONDS + 18

Main:
        line    'probe'
        print   'midnight'
        call    NewLine
        mov     ax, BDA_SEGMENT
        mov     es, ax

        mov     cx, 1999h
        mov     dx, 1231h
        mov     ah, BIOS_SET_DATE
        int     BIOS_TIME
        mov     cx, 2359h
        mov     dx, 5000h
        mov     ah, BIOS_SET_TIME
        int     BIOS_TIME
        mov     cx, 1999
        mov     dh, 12
        mov     dl, 31
        mov     ah, DOS_SET_DATE
        int     DOS
        line    '2Bh'
        call    PrintHex
        call    NewLine
        mov     cx, 173Bh               ; 23:59:50.00
        mov     dx, 3200h
        mov     ah, DOS_SET_TIME
        int     DOS
        line    '2Dh'
        call    PrintHex
        call    NewLine

        ; What DOS made of 23:59:50: the ticks left in the day. A DOS that
        ; does not set the count has the BIOS set it, so that the wait is
        ; the same.
        call    TicksToMidnight
        line    '2Dh-set-ticks'
        cmp     ax, MOST_TICKS_TO_SET
        jb      .set
        print   'no'
        mov     cx, TICKS_PER_DAY_HIGH
        mov     dx, TICKS_PER_DAY_LOW
        sub     dx, TICKS_IN_TEN_SECONDS
        sbb     cx, 0
        mov     ah, BIOS_SET_TICKS
        int     BIOS_TIME
        jmp     .waitFor
.set:   print   'yes'
.waitFor:
        call    NewLine
        call    TicksToMidnight
        line    'ticks-to-midnight'
        call    PrintDecimal
        call    NewLine

        ; Every tick until the midnight byte is set or the count starts again.
        xor     bx, bx                  ; ticks seen
        mov     si, [es:BDA_TICKS]
        mov     di, [es:BDA_TICKS + 2]
.poll:  sti
        hlt
        cmp     byte [es:BDA_MIDNIGHT], 0
        jne     .midnight
        mov     ax, [es:BDA_TICKS]
        mov     dx, [es:BDA_TICKS + 2]
        cmp     ax, si
        jne     .moved
        cmp     dx, di
        je      .poll
.moved: cmp     dx, di                  ; started again without the byte
        jb      .midnight
        ja      .on
        cmp     ax, si
        jb      .midnight
.on:    mov     si, ax
        mov     di, dx
        inc     bx
        cmp     bx, MOST_TICKS_TO_WAIT
        jb      .poll
        line    'midnight'
        print   'none'
        jmp     .seen
.midnight:
        inc     bx                      ; the tick that ended the day
        line    'midnight'
        print   'seen'
.seen:  call    NewLine
        line    'ticks-counted'
        mov     ax, bx
        call    PrintDecimal
        call    NewLine
        line    'midnight-byte'
        mov     al, [es:BDA_MIDNIGHT]
        call    PrintHex
        call    NewLine
        line    'ticks-after'
        mov     ax, [es:BDA_TICKS + 2]
        xchg    al, ah
        call    PrintHex
        xchg    al, ah
        call    PrintHex
        mov     ax, [es:BDA_TICKS]
        xchg    al, ah
        call    PrintHex
        xchg    al, ah
        call    PrintHex
        call    NewLine

        ; Two seconds into the new day, nobody having asked DOS.
        mov     cx, TICKS_IN_TWO_SECONDS
        mov     si, [es:BDA_TICKS]
.later: sti
        hlt
        mov     ax, [es:BDA_TICKS]
        cmp     ax, si
        je      .later
        mov     si, ax
        loop    .later

        call    PrintDosClock
        line    'midnight-byte-after-dos'
        mov     al, [es:BDA_MIDNIGHT]
        call    PrintHex
        call    NewLine
        call    PrintBiosClock
        call    PrintPortsClock
        mov     al, 0
        jmp     Exit

; The ticks from the count at 40:6Ch to the day's 1800B0h, in AX; FFFFh when
; the count is not within 65535 ticks of it.
TicksToMidnight:
        push    dx
        mov     ax, TICKS_PER_DAY_LOW
        mov     dx, TICKS_PER_DAY_HIGH
        sub     ax, [es:BDA_TICKS]
        sbb     dx, [es:BDA_TICKS + 2]
        jnz     .far
        pop     dx
        ret
.far:   mov     ax, 0FFFFh
        pop     dx
        ret
