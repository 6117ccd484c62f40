; SPDX-License-Identifier: MIT
; Writes where a program may (the HMA) and where it may not (the BIOS's ROM),
; reads each back, and exits with a bit for each that came out as the machine
; keeps it: 3 when both did. With an argument it then writes 2 MiB up with
; 32-bit addressing, past its segment's limit: the CPU's general protection.
        org 100h
        cpu 386

start:
        xor bl, bl
        mov ax, 0FFFFh          ; FFFF:0010 is 100000h, the HMA's first byte
        mov es, ax
        mov byte [es:10h], 42h
        cmp byte [es:10h], 42h
        jne .rom
        or bl, 1
.rom:   mov ax, 0F000h
        mov es, ax
        mov al, [es:0]
        mov byte [es:0], 55h
        cmp [es:0], al
        jne .beyond
        or bl, 2
.beyond:
        cmp byte [80h], 0
        je .done
        xor ax, ax
        mov es, ax
        mov edi, 200000h
        mov byte [es:edi], 66h
.done:  mov al, bl
        mov ah, 4Ch
        int 21h
