; SPDX-License-Identifier: MIT
; Reads the RTC at its ports 70h/71h as the era's programs did. First waits
; for the next update and says by how many seconds it moved the clock; then
; waits for the update-in-progress flag to clear and reads the date, time,
; century and status registers, last, so that they are the run's last reads.
%include "probe.inc"

Main:
        line    'probe'
        print   'rtcports'
        call    NewLine

        ; The next update moves the seconds on by one.
        call    WaitUntilNoUpdate
        mov     al, RTC_SECONDS
        call    ReadRtc
        mov     [seconds], al
        line    'next-update'
        call    WaitForNextSecond
        jc      .none
        call    BcdToBinary
        mov     cl, al
        mov     al, [seconds]
        call    BcdToBinary
        sub     cl, al
        jns     .step
        add     cl, 60                  ; over a minute's end
.step:  mov     al, cl
        xor     ah, ah
        call    PrintDecimal
        jmp     .wait
.none:  print   'none'
.wait:  call    NewLine

        line    'uip-wait'
        call    WaitUntilNoUpdate
        jc      .stuck
        print   'clear'
        jmp     .read
.stuck: print   'stuck'
.read:  call    NewLine

        call    ReadPortsDate
        line    'rtc-date'
        call    PrintBcdDate
        call    NewLine
        call    CheckBcdDate
        sbb     byte [bad], 0

        call    ReadPortsTime
        line    'rtc-time'
        call    PrintBcdTime
        call    NewLine
        call    CheckBcdTime
        sbb     byte [bad], 0

        line    'bcd'
        cmp     byte [bad], 0
        call    PrintYesNo
        call    NewLine
        line    'status-a'
        mov     al, RTC_STATUS_A
        call    ReadRtc
        and     al, 7Fh                 ; without the update flag of the moment
        call    PrintHex
        call    NewLine
        line    'status-b'
        mov     al, RTC_STATUS_B
        call    ReadRtc
        call    PrintHex
        call    NewLine
        line    'status-d'
        mov     al, RTC_STATUS_D
        call    ReadRtc
        call    PrintHex
        call    NewLine
        mov     al, 0
        jmp     Exit

; Polls the seconds register until it differs from [seconds], sleeping until
; the next interrupt between polls; the new seconds in AL. Carry set when two
; seconds' worth of timer ticks (40) pass without a change.
WaitForNextSecond:
        push    cx
        mov     cx, 40
.poll:  sti
        hlt
        call    WaitUntilNoUpdate
        mov     al, RTC_SECONDS
        call    ReadRtc
        cmp     al, [seconds]
        jne     .moved
        loop    .poll
        pop     cx
        stc
        ret
.moved: pop     cx
        clc
        ret

seconds: db     0
bad:    db      0
