; SPDX-License-Identifier: MIT
; Writes its command tail (PSP 80h-FFh) to standard output through a handle,
; and its DOS version (INT 21h 30h) as the exit code: major * 16 + minor / 10.
        org 100h

start:
        mov cl, [80h]
        xor ch, ch
        mov dx, 81h
        mov bx, 1
        mov ah, 40h
        int 21h
        mov ah, 30h
        int 21h
        mov bl, al
        mov al, ah
        xor ah, ah
        mov cl, 10
        div cl
        shl bl, 4
        add al, bl
        mov ah, 4Ch
        int 21h
