; SPDX-License-Identifier: MIT
; Hooks the timer tick (INT 08h, chaining to the BIOS's) and the user tick
; (INT 1Ch), waits for 18 timer ticks, puts the vectors back and exits with
; the number of user ticks seen (the BIOS's INT 08h calls INT 1Ch each time).
        org 100h
        cpu 286

start:
        mov ax, 3508h
        int 21h
        mov [old08], bx
        mov [old08 + 2], es
        mov ax, 351Ch
        int 21h
        mov [old1c], bx
        mov [old1c + 2], es
        mov dx, tick08
        mov ax, 2508h
        int 21h
        mov dx, tick1c
        mov ax, 251Ch
        int 21h
        sti
.wait:  cmp word [count08], 18
        jb .wait
        cli
        push ds
        lds dx, [old08]
        mov ax, 2508h
        int 21h
        pop ds
        push ds
        lds dx, [old1c]
        mov ax, 251Ch
        int 21h
        pop ds
        sti
        mov al, [count1c]
        mov ah, 4Ch
        int 21h

tick08: inc word [cs:count08]
        jmp far [cs:old08]

tick1c: inc word [cs:count1c]
        iret

old08   dd 0
old1c   dd 0
count08 dw 0
count1c dw 0
