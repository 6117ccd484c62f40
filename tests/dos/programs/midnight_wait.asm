; SPDX-License-Identifier: MIT
; Waits for midnight by polling the BIOS data area's midnight byte (40:70h)
; while the tick count (40:6Ch) moves, then prints DOS's date. Exits with
; the number of ticks it saw the count change, modulo 256.
        org 100h
        cpu 286

start:
        push ds
        mov ax, 40h
        mov es, ax
        xor bp, bp              ; tick changes seen
        mov bx, [es:6Ch]
.poll:  cmp byte [es:70h], 0
        jne .midnight
        mov ax, [es:6Ch]
        cmp ax, bx
        je .poll
        mov bx, ax
        inc bp
        jmp .poll
.midnight:
        mov ah, 2Ah
        int 21h
        mov ax, cx
        call dec4
        mov al, '-'
        call putc
        mov al, dh
        call dec2
        mov al, '-'
        call putc
        mov al, dl
        call dec2
        mov al, 13
        call putc
        mov al, 10
        call putc
        mov ax, bp
        mov ah, 4Ch
        int 21h

%include "digits.inc"
