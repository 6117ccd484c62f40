; SPDX-License-Identifier: MIT
; The BIOS tick count's rate against the RTC: the ticks (40:6Ch) counted
; from one change of the RTC's seconds to the fifth after it, polling the
; seconds at every timer tick. 18.2 ticks a second make 91.
%include "probe.inc"

SECONDS_TO_COUNT equ 5

Main:
        line    'probe'
        print   'tickrate'
        call    NewLine
        mov     ax, BDA_SEGMENT
        mov     es, ax

        call    WaitForNextSecond
        mov     bx, [es:BDA_TICKS]
        mov     cx, SECONDS_TO_COUNT
.count: call    WaitForNextSecond
        loop    .count
        mov     ax, [es:BDA_TICKS]
        sub     ax, bx
        line    'ticks-in-5s'
        call    PrintDecimal
        call    NewLine
        mov     al, 0
        jmp     Exit

; Sleeps from tick to tick until the RTC's seconds change.
WaitForNextSecond:
        push    ax
        push    dx
        mov     al, RTC_SECONDS
        call    ReadRtc
        mov     dl, al
.poll:  sti
        hlt
        call    WaitUntilNoUpdate
        mov     al, RTC_SECONDS
        call    ReadRtc
        cmp     al, dl
        je      .poll
        pop     dx
        pop     ax
        ret
