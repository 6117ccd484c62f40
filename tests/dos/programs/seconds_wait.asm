; SPDX-License-Identifier: MIT
; Waits at the RTC's ports for the seconds to change twice, each read after
; update-in-progress is clear, as the era's clock programs did, then prints
; the time and exits with the seconds it saw last (BCD).
        org 100h
        cpu 286

start:
        call read_seconds
        mov bh, al
        mov bl, 2
.wait:  call read_seconds
        cmp al, bh
        je .wait
        mov bh, al
        dec bl
        jnz .wait
        mov al, 04h
        call show
        mov dl, ':'
        mov ah, 02h
        int 21h
        mov al, 02h
        call show
        mov dl, ':'
        mov ah, 02h
        int 21h
        mov al, 00h
        call show
        mov al, bh
        mov ah, 4Ch
        int 21h

; AL: the seconds, read when no update is in progress.
read_seconds:
        mov al, 0Ah
        out 70h, al
        in al, 71h
        test al, 80h
        jnz read_seconds
        xor al, al
        out 70h, al
        in al, 71h
        ret

; AL: an RTC register, printed as two BCD digits.
show:
        out 70h, al
        in al, 71h
        mov ah, al
        mov dl, al
        shr dl, 4
        add dl, '0'
        push ax
        mov ah, 02h
        int 21h
        pop ax
        mov dl, ah
        and dl, 0Fh
        add dl, '0'
        mov ah, 02h
        int 21h
        ret
