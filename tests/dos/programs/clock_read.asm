; SPDX-License-Identifier: MIT
; Reads the clock three ways and prints each: the RTC at its ports (after
; waiting out an update in progress), the BIOS (INT 1Ah 04h and 02h) and DOS
; (INT 21h 2Ah and 2Ch). Exits with code 0.
        org 100h
        cpu 286

start:
        mov dx, rtc_label
        call print
        ; The RTC at its ports: wait while update-in-progress is set.
.uip:   mov al, 0Ah
        out 70h, al
        in al, 71h
        test al, 80h
        jnz .uip
        mov al, 32h             ; century
        call rtc_byte
        mov al, 09h             ; year
        call rtc_byte
        mov al, '-'
        call putc
        mov al, 08h
        call rtc_byte
        mov al, '-'
        call putc
        mov al, 07h
        call rtc_byte
        mov al, ' '
        call putc
        mov al, 04h
        call rtc_byte
        mov al, ':'
        call putc
        mov al, 02h
        call rtc_byte
        mov al, ':'
        call putc
        mov al, 00h
        call rtc_byte
        call newline

        mov dx, bios_label
        call print
        mov ah, 04h
        int 1Ah
        jc .bios_fail
        push dx
        mov al, ch
        call bcd
        mov al, cl
        call bcd
        mov al, '-'
        call putc
        pop dx
        push dx
        mov al, dh
        call bcd
        mov al, '-'
        call putc
        pop dx
        mov al, dl
        call bcd
        mov al, ' '
        call putc
        mov ah, 02h
        int 1Ah
        jc .bios_fail
        push dx
        mov al, ch
        call bcd
        mov al, ':'
        call putc
        mov al, cl
        call bcd
        mov al, ':'
        call putc
        pop dx
        mov al, dh
        call bcd
        jmp .bios_done
.bios_fail:
        mov dx, carry_label
        call print
.bios_done:
        call newline

        mov dx, dos_label
        call print
        mov ah, 2Ah
        int 21h
        push dx
        mov ax, cx
        call dec4
        mov al, '-'
        call putc
        pop dx
        push dx
        mov al, dh
        call dec2
        mov al, '-'
        call putc
        pop dx
        mov al, dl
        call dec2
        mov al, ' '
        call putc
        mov ah, 2Ch
        int 21h
        push dx
        mov al, ch
        call dec2
        mov al, ':'
        call putc
        mov al, cl
        call dec2
        mov al, ':'
        call putc
        pop dx
        mov al, dh
        call dec2
        call newline
        mov ax, 4C00h
        int 21h

; AL: an RTC register, printed as its two BCD digits.
rtc_byte:
        out 70h, al
        in al, 71h
        ; fall through
; AL: two BCD digits.
bcd:
        push ax
        shr al, 4
        add al, '0'
        call putc
        pop ax
        and al, 0Fh
        add al, '0'
        jmp putc

%include "digits.inc"

newline:
        mov dx, crlf
print:
        mov ah, 09h
        int 21h
        ret

rtc_label   db 'RTC  $'
bios_label  db 'BIOS $'
dos_label   db 'DOS  $'
carry_label db 'carry$'
crlf        db 13, 10, '$'
